#include "VantorPfxDlg.h"

#include "VantorDlgLayout.h"

#include "ZelCommon/paint/ReadOnlyFace.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// The caller's text, then the note on a line of its own. The font's own line spacing leaves a
// wrapped line's last character ("字母") touching the line below, so the lines get some air.
QString WithNote(const QString& text) {
    const QString note = QString::fromUtf8(Vantor::kOwnPasswordNote);
    const QString plain = text.isEmpty() ? note : text + "\n" + note;
    return "<div style=\"line-height:120%\">" + plain.toHtmlEscaped().replace('\n', "<br>") + "</div>";
}

QLabel* PromptLabel(const CVantorDlgLayout& layout, int id, int x, int y, int cx, int cy) {
    QLabel* label = layout.Label(QString(), id, x, y, cx, cy);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

CVantorLoadPfxDlg::CVantorLoadPfxDlg(QWidget* parent) : QDialog(parent) {
    const CVantorDlgLayout layout(this, QStringLiteral("憑證檔儲存資訊"), 192, 131);
    layout.Label(QStringLiteral("請指定憑證檔儲存路徑:"), -1, 7, 7, 178, 10);
    m_path = layout.PathEdit(1022, 7, 21, 125, 14);
    QPushButton* browse = layout.Button(QStringLiteral("瀏覽"), 1018, 135, 21);
    layout.Label(QStringLiteral("憑證檔密碼:"), -1, 7, 48, 178, 10);
    m_password = layout.PasswordEdit(1020, 7, 62, 178, 14);
    layout.OkCancel(40, 102, 106);
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
}

void CVantorLoadPfxDlg::SetPath(const QString& path) {
    m_path->setText(path);
}

QString CVantorLoadPfxDlg::Path() const {
    return m_path->text();
}

QString CVantorLoadPfxDlg::Password() const {
    return m_password->text();
}

void CVantorLoadPfxDlg::Browse() {
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("PFX File(*.pfx)"));
    if (!chosen.isEmpty())
        m_path->setText(chosen);
}

void CVantorLoadPfxDlg::accept() {
    if (Passes(Vantor::CheckLoadPfxFields(Utf8(Path()))))
        QDialog::accept();
}

CVantorSavePfxDlg::CVantorSavePfxDlg(QWidget* parent) : QDialog(parent) {
    const CVantorDlgLayout layout(this, QStringLiteral("憑證檔儲存資訊"), 194, 133);
    layout.Label(QStringLiteral("請指定憑證儲存資料夾路徑及檔案名稱:"), -1, 7, 7, 180, 10);
    m_path = layout.PathEdit(1014, 7, 21, 127, 14);
    QPushButton* browse = layout.Button(QStringLiteral("瀏覽"), 1013, 137, 21);
    m_prompt = PromptLabel(layout, 1015, 7, 40, 180, 34);
    layout.Label(QStringLiteral("憑證檔密碼:"), -1, 7, 80, 62, 10);
    m_password = layout.PasswordEdit(1016, 70, 78, 117, 14);
    layout.Label(QStringLiteral("憑證檔密碼確認:"), -1, 7, 97, 62, 10);
    m_confirmation = layout.PasswordEdit(1017, 70, 95, 117, 14);
    layout.OkCancel(41, 103, 114);
    SetPrompt(QString());
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
}

void CVantorSavePfxDlg::SetPath(const QString& path) {
    m_path->setText(path);
}

void CVantorSavePfxDlg::SetPrompt(const QString& prompt) {
    m_prompt->setText(WithNote(prompt));
}

void CVantorSavePfxDlg::SetPassword(const QString& password) {
    m_password->setText(password);
    m_confirmation->setText(password);
}

QString CVantorSavePfxDlg::Path() const {
    return m_path->text();
}

QString CVantorSavePfxDlg::Password() const {
    return m_password->text();
}

void CVantorSavePfxDlg::Browse() {
    const QString start = QFileInfo(Path()).absolutePath();
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("請選擇憑證檔儲存資料夾"), Path().isEmpty() ? QString() : start);
    if (!folder.isEmpty())
        m_path->setText(QString::fromStdString(Vantor::PathInFolder(Utf8(folder), Utf8(Path()))));
}

void CVantorSavePfxDlg::accept() {
    if (Passes(Vantor::CheckSavePfxFields(Utf8(Path()), Utf8(Password()), Utf8(m_confirmation->text()), m_rules)))
        QDialog::accept();
}

CVantorChgPfxPwdDlg::CVantorChgPfxPwdDlg(QWidget* parent) : QDialog(parent) {
    const CVantorDlgLayout layout(this, QStringLiteral("憑證檔密碼變更"), 192, 156);
    // The label takes three lines: the gateway's rules wrap onto a second one, and the note
    // follows on its own.
    layout.Label(QStringLiteral("請指定憑證檔儲存路徑"), -1, 7, 5, 125, 10);
    layout.Button(QStringLiteral("瀏覽"), 1029, 135, 3)->hide();
    m_path = layout.Place(new QPlainTextEdit(this), 1030, 7, 16, 178, 30);
    m_path->setReadOnly(true);
    zel::ShowReadOnlyFace(*m_path, true);
    m_label = PromptLabel(layout, 1031, 7, 48, 178, 34);
    const QString texts[3] = {QStringLiteral("目前密碼:"), QStringLiteral("新密碼:"), QStringLiteral("新密碼確認:")};
    QLineEdit** edits[3] = {&m_current, &m_new, &m_confirmation};
    for (int i = 0; i < 3; ++i) {
        layout.Label(texts[i], -1, 7, 87 + 16 * i, 62, 10);
        *edits[i] = layout.PasswordEdit(1032 + i, 70, 85 + 16 * i, 115, 14);
    }
    layout.OkCancel(40, 102, 137);
    SetLabel(QString());
}

void CVantorChgPfxPwdDlg::SetPath(const QString& path) {
    m_path->setPlainText(path);
}

void CVantorChgPfxPwdDlg::SetLabel(const QString& text) {
    m_label->setText(WithNote(text));
}

QString CVantorChgPfxPwdDlg::Path() const {
    return m_path->toPlainText();
}

QString CVantorChgPfxPwdDlg::CurrentPassword() const {
    return m_current->text();
}

QString CVantorChgPfxPwdDlg::NewPassword() const {
    return m_new->text();
}

void CVantorChgPfxPwdDlg::accept() {
    if (Passes(Vantor::CheckChgPfxPwdFields(Utf8(Path()), Utf8(NewPassword()), Utf8(m_confirmation->text()), m_rules)))
        QDialog::accept();
}
