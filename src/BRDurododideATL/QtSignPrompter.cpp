/*
 * Turns the signing component's prompts into Qt dialogs and file choosers. Every text is converted
 * on its way in by QText and on its way out by Engine or Secret, so engine text stays outside and
 * Qt text inside. Each call builds its dialog, runs it modally and reports whether the user
 * accepted.
 */
#include "BRDurododideATL/QtSignPrompter.h"

#include "BRDurododideATL/SignDialogs.h"

#include "ZelCommon/UtilLib.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

namespace {

QString QText(const std::string& engine) { return QString::fromStdString(CUtilLib::ANSItoUTF8(engine)); }
std::string Engine(const QString& text) { return CUtilLib::UTF8toANSI(text.toStdString()); }

// The secret of a box as engine text; the box's copy goes with the dialog.
std::string Secret(const QString& text) {
    // The conversion needs a UTF-8 copy of the secret; it is overwritten below, before its memory
    // is released.
    QByteArray utf8 = text.toUtf8();
    std::string engine = CUtilLib::UTF8toANSI(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    utf8.fill('\0');
    return engine;
}

// Null while no window of the application is active; the dialog then simply has no parent.
QWidget* Owner() { return QApplication::activeWindow(); }

} // namespace

QString CQtSignPrompter::QtFilter(const std::string& filter) {
    // Skipping empty parts drops the closing "||", so names and patterns stay paired by position.
    // "PFX files|*.pfx; *.p12||" gives "PFX files (*.pfx *.p12)"; a last name without a pattern is
    // left out.
    const QStringList parts = QText(filter).split('|', Qt::SkipEmptyParts);
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt separates patterns by spaces; simplified() then folds the double space that "; "
        // leaves.
        patterns.replace(';', ' ');
        filters << parts[i] + " (" + patterns.simplified() + ")";
    }
    return filters.join(";;");
}

bool CQtSignPrompter::AskPassword(const PasswordForm& form, std::string& password) {
    CPasswordDlg dialog(Owner());
    dialog.SetRange(form.minLength, form.maxLength);
    // An empty title keeps the built-in label too, whatever form.label holds.
    if (!form.title.empty())
        dialog.SetTexts(QText(form.title), QText(form.label));
    // On cancel the caller's password stays as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    password = Secret(dialog.Password());
    return true;
}

bool CQtSignPrompter::ChooseFile(const std::string& title, const std::string& filter, const std::string& folder,
                                 std::string& path) {
    const QString chosen = QFileDialog::getOpenFileName(Owner(), QText(title), QText(folder), QtFilter(filter));
    // Assigned on cancel as well, so only the return value tells whether a file was chosen.
    path = Engine(chosen);
    return !chosen.isEmpty();
}

bool CQtSignPrompter::ChooseFolder(const std::string& title, const std::string& start, std::string& folder) {
    const QString chosen = QFileDialog::getExistingDirectory(Owner(), QText(title), QText(start));
    folder = Engine(chosen);
    return !chosen.isEmpty();
}

bool CQtSignPrompter::ConfirmSign(const SignContent& content) {
    CSignConfirmDlg dialog(Owner());
    dialog.SetTexts(QText(content.content), QText(content.serial), QText(content.commonName), QText(content.notBefore),
                    QText(content.notAfter));
    return dialog.exec() == QDialog::Accepted;
}

bool CQtSignPrompter::ChangePassword(const ChangeForm& form, std::string& oldPassword, std::string& newPassword,
                                     std::string& confirmation) {
    CChangePasswordDlg dialog(Owner());
    dialog.SetRange(form.minLength, form.maxLength);
    if (!form.title.empty())
        dialog.SetTexts(QText(form.title), QText(form.oldLabel), QText(form.newLabel), QText(form.retryLabel));
    // The hidden box is still read below and gives an empty old password.
    if (!form.askOld)
        dialog.HideOldPassword();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    oldPassword = Secret(dialog.OldPassword());
    newPassword = Secret(dialog.NewPassword());
    confirmation = Secret(dialog.Confirmation());
    return true;
}
