#include "VantorDlgLayout.h"

#include "ZelCommon/UtilLib.h"
#include "ZelCommon/paint/FontAlias.h"
#include "ZelCommon/paint/ReadOnlyFace.h"
#include "ZelCommon/system/Prompt.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QFont DialogFont() {
    CFontAlias::Install();
    return QFont(QStringLiteral("微軟正黑體"), 11);
}

} // namespace

CVantorDlgLayout::CVantorDlgLayout(QDialog* dialog, const QString& caption, int cx, int cy)
    : m_dialog(dialog), m_units((dialog->setFont(DialogFont()), dialog->font())) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(caption);
    dialog->setFixedSize(m_units.X(cx), m_units.Y(cy));
}

QLabel* CVantorDlgLayout::Label(const QString& text, int id, int x, int y, int cx, int cy) const {
    auto* label = Place(new QLabel(text, m_dialog), id, x, y, cx, cy);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QLineEdit* CVantorDlgLayout::PasswordEdit(int id, int x, int y, int cx, int cy) const {
    auto* edit = Place(new QLineEdit(m_dialog), id, x, y, cx, cy);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLineEdit* CVantorDlgLayout::PathEdit(int id, int x, int y, int cx, int cy) const {
    auto* edit = Place(new QLineEdit(m_dialog), id, x, y, cx, cy);
    edit->setReadOnly(true);
    zel::ShowReadOnlyFace(*edit, true);
    return edit;
}

QPushButton* CVantorDlgLayout::Button(const QString& text, int id, int x, int y) const {
    auto* button = Place(new QPushButton(text, m_dialog), id, x, y, 50, 14);
    button->setAutoDefault(false);
    return button;
}

void CVantorDlgLayout::OkCancel(int okX, int cancelX, int y) const {
    QPushButton* ok = Button(QStringLiteral("確定"), 1, okX, y);
    QPushButton* cancel = Button(QStringLiteral("取消"), 2, cancelX, y);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, m_dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, m_dialog, &QDialog::reject);
}

bool Passes(const std::string& message) {
    if (message.empty())
        return true;
    CPrompt::Show(CUtilLib::UTF8toANSI(message));
    return false;
}
