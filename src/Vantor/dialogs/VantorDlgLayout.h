#pragma once
// The certificate manager's dialogs in 11-point "微軟正黑體" (through the installation's font
// aliases), sized and laid out in dialog units of that font; each control is named by its
// number, as callers and tests find it.

#include "ZelCommon/paint/DialogUnits.h"

#include <QSize>
#include <QString>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

class CVantorDlgLayout {
public:
    // Sets the dialog's font, caption and fixed size, with a caption and a close box only.
    CVantorDlgLayout(QDialog* dialog, const QString& caption, int cx, int cy);

    template <typename Widget> Widget* Place(Widget* widget, int id, int x, int y, int cx, int cy) const {
        if (id > 0)
            widget->setObjectName(QString::number(id));
        widget->setGeometry(m_units.ToPixels(x, y, cx, cy));
        return widget;
    }
    QSize Size(int cx, int cy) const { return {m_units.X(cx), m_units.Y(cy)}; }
    QLabel* Label(const QString& text, int id, int x, int y, int cx, int cy) const;
    QLineEdit* PasswordEdit(int id, int x, int y, int cx, int cy) const;
    // Read-only, and looks it: the path changes only through the dialog's 瀏覽.
    QLineEdit* PathEdit(int id, int x, int y, int cx, int cy) const;
    QPushButton* Button(const QString& text, int id, int x, int y) const;
    // OK (1, "確定": the dialog's accept, which checks first) and Cancel (2, "取消").
    void OkCancel(int okX, int cancelX, int y) const;

private:
    QDialog* m_dialog;
    CDialogUnits m_units;
};

// A check's message (UTF-8) in an OK box; false when there was one, so the dialog stays.
bool Passes(const std::string& message);
