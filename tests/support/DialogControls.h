#pragma once
// A dialog's controls as tests reach them: by the number each is named with, and the texts of
// a report list's rows.

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <QWidget>

#include <string>
#include <vector>

template <class Control> Control& DialogControl(QWidget& window, int id) {
    auto* control = window.findChild<Control*>(QString::number(id));
    EXPECT_NE(control, nullptr) << id;
    return *control;
}

// The first column of every row, top to bottom.
inline std::vector<std::string> ListCodes(const QTreeWidget& list) {
    std::vector<std::string> codes;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        codes.push_back(list.topLevelItem(row)->text(0).toStdString());
    return codes;
}
