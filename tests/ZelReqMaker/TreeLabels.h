#pragma once
// What a tree of the generator or the log viewer shows, as text a test compares.

#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Texts = std::vector<std::string>;

// The tree's labels, one per node in display order, indented by level.
inline Texts TreeLabels(QTreeWidget* tree) {
    Texts labels;
    std::function<void(QTreeWidgetItem*, const std::string&)> walk = [&](QTreeWidgetItem* node,
                                                                         const std::string& indent) {
        labels.push_back(indent + node->text(0).toStdString());
        for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), indent + "  ");
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), "");
    return labels;
}

// A click on the top-level row of that code, as the list's user makes it.
inline void ClickListedCode(QTreeWidget* list, const std::string& code) {
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        if (item->text(0).toStdString() != code) continue;
        list->setCurrentItem(item);
        Q_EMIT list->itemClicked(item, 0);
        return;
    }
    ADD_FAILURE() << code << " is not listed";
}
