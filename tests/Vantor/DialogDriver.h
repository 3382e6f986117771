#pragma once
// Drives modal dialogs as a user does: an action runs on the dialog of the given class once it
// is the active modal window (also one opened from inside another's action), and controls are
// found by their numbers.

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>

template <typename Dialog> void OnModal(std::function<void(Dialog&)> action) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
            action(*dialog);
        }
    });
    poll->start(10);
}

template <typename Control = QWidget> Control* Find(QWidget& dialog, int id) {
    return dialog.findChild<Control*>(QString::number(id));
}

inline void Click(QWidget& dialog, int id) {
    QTest::mouseClick(Find(dialog, id), Qt::LeftButton);
}

// Replaces the text of the edit as typed.
inline void Type(QWidget& dialog, int id, const QString& text) {
    auto* edit = Find<QLineEdit>(dialog, id);
    edit->clear();
    QTest::keyClicks(edit, text);
}

// The next file chooser takes the path pasted into its name line.
inline void ChooseInFileDialog(const QString& path) {
    OnModal<QFileDialog>([path](QFileDialog& chooser) {
        auto* name = chooser.findChild<QLineEdit*>("fileNameEdit");
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
}
