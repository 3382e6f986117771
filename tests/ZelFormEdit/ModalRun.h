#pragma once
// A designer dialog run modal as the designer runs it: once its window is up, the test acts on
// it as a user would; a dialog the test left open is then cancelled so that the run ends.

#include "IZelDialog.h"

#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

struct ModalRun {
    int result = 0;
    // Whether the dialog was still open after the test's actions.
    bool stillOpen = false;
};

inline ModalRun RunModal(IZelDialog& dialog, const std::function<void(QWidget&)>& act) {
    ModalRun run;
    QTimer::singleShot(0, [&] {
        QWidget* window = dialog.AsCDialog();
        if (!window) return;
        act(*window);
        run.stillOpen = window->isVisible();
        if (!run.stillOpen) return;
        if (auto* cancel = window->findChild<QPushButton*>("2")) cancel->click();
    });
    run.result = dialog.DoModalDlg();
    return run;
}

template <class Widget> Widget& Control(QWidget& window, int id) {
    auto* control = window.findChild<Widget*>(QString::number(id));
    if (!control) throw std::runtime_error("no control " + std::to_string(id));
    return *control;
}
