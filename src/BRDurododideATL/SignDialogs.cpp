/*
 * Builds three fixed-size dialogs by hand from dialog-unit coordinates: password entry, password
 * change and signature confirmation. Each constructor makes a CPlacer, which sets font and size,
 * and then places its controls and wires OK and Cancel through it. In the two password dialogs
 * every text change and every new range ends in UpdateOk, which enables OK by comparing the boxes
 * with m_min. A caller sets range and texts before exec() and reads the boxes afterwards.
 */
#include "BRDurododideATL/SignDialogs.h"

#include "ZelCommon/paint/DialogUnits.h"
#include "ZelCommon/paint/FontAlias.h"
#include "ZelCommon/paint/ReadOnlyFace.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <utility>

namespace {

// Stored as the ctrlId of the two buttons; the dialog's result comes from accept() and reject().
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// The resource font; its face resolves through the installation's font aliases.
QFont DialogFont() {
    CFontAlias::Install();
    return QFont("MS Serif", 10);
}

// Sizes the dialog and places its controls in dialog units of its font.
class CPlacer {
public:
    // The comma expression sets the dialog's font before the units are measured from it. Measured
    // earlier, they would belong to the default font, and every control would be off in size and
    // position.
    CPlacer(QDialog* dialog, int cx, int cy) : m_dialog(dialog), m_units((dialog->setFont(DialogFont()), dialog->font())) {
        dialog->setFixedSize(m_units.X(cx), m_units.Y(cy));
    }
    // Expects a widget already created as a child of the dialog, which therefore owns it. The
    // number goes into the ctrlId property, so a control can be found by it; labels and frames
    // that need none pass -1.
    template <typename Widget>
    Widget* Place(Widget* widget, int id, int x, int y, int cx, int cy) const {
        widget->setGeometry(m_units.ToPixels(x, y, cx, cy));
        widget->setProperty("ctrlId", id);
        return widget;
    }
    QLineEdit* PasswordEdit(int id, int x, int y, int cx, int cy) const {
        auto* edit = Place(new QLineEdit(m_dialog), id, x, y, cx, cy);
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    QLineEdit* ReadOnlyEdit(int id, int x, int y, int cx, int cy) const {
        auto* edit = Place(new QLineEdit(m_dialog), id, x, y, cx, cy);
        edit->setReadOnly(true);
        zel::ShowReadOnlyFace(*edit, true);
        return edit;
    }
    // Returns OK alone, because the password dialogs must enable and disable it later; Cancel
    // needs no further handling.
    QPushButton* Buttons(int okX, int okY, int cancelX, int cancelY) const {
        auto* ok = Place(new QPushButton("OK", m_dialog), IDOK, okX, okY, 50, 14);
        auto* cancel = Place(new QPushButton("Cancel", m_dialog), IDCANCEL, cancelX, cancelY, 50, 14);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, m_dialog, &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, m_dialog, &QDialog::reject);
        return ok;
    }
    const CDialogUnits& Units() const { return m_units; }

private:
    QDialog* m_dialog;
    CDialogUnits m_units;
};

} // namespace

// The swap comes before the defaults, and the order matters: (8, 0) is first turned into (0, 8)
// and then into (4, 8), while (0, 0) becomes (4, 16).
void NormalizePasswordRange(int& min, int& max) {
    if (max < min)
        std::swap(min, max);
    if (min <= 0)
        min = 4;
    if (max <= 0)
        max = 16;
}

CPasswordDlg::CPasswordDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("請輸入您的憑證密碼(The password of key store file)"));
    const CPlacer place(this, 188, 48);
    m_label = place.Place(new QLabel(QString::fromUtf8("憑證檔密碼 (Password)："), this), 212, 5, 7, 52, 26);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_edit = place.PasswordEdit(205, 67, 7, 115, 14);
    m_ok = place.Buttons(76, 26, 132, 26);
    // Covers typing, pasting and deleting alike, so OK follows the box at every change.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    // Must come last: it uses m_edit and m_ok, and it disables OK for the still empty box.
    SetRange(4, 16);
}

void CPasswordDlg::SetRange(int min, int max) {
    NormalizePasswordRange(min, max);
    m_min = min;
    // Qt cuts a longer text to the new maximum, so the length is tested only after this.
    m_edit->setMaxLength(max);
    UpdateOk();
}

void CPasswordDlg::SetTexts(const QString& caption, const QString& label) {
    setWindowTitle(caption);
    m_label->setText(label);
}

QString CPasswordDlg::Password() const { return m_edit->text(); }

// The minimum itself is enough: with m_min 4, the fourth character enables OK.
void CPasswordDlg::UpdateOk() { m_ok->setEnabled(m_edit->text().size() >= m_min); }

CChangePasswordDlg::CChangePasswordDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("變更憑證檔密碼(Change password of key store file)"));
    const CPlacer place(this, 173, 130);
    place.Place(new QGroupBox(QString::fromUtf8("憑證檔密碼(Enter password of)"), this), -1, 5, 3, 163, 121);
    const char* texts[3] = {"原保護密碼(Old password)：", "新保護密碼(New password)：", "新密碼確認(Confirm password)："};  // UTF-8
    // Rows are 25 units apart, and index 0, 1, 2 means old, new and confirmation throughout the
    // class. Labels get ids 209 to 211, boxes 206 to 208. The last box sits at 81 rather than the
    // 78 that the row step would give.
    for (int i = 0; i < 3; ++i) {
        m_labels[i] = place.Place(new QLabel(QString::fromUtf8(texts[i]), this), 209 + i, 7, 17 + 25 * i, 132, 10);
        m_edits[i] = place.PasswordEdit(206 + i, 60, i == 2 ? 81 : 28 + 25 * i, 102, 12);
        // The lambda uses m_ok, which is created only after the loop; that works because nothing
        // changes a text before then.
        connect(m_edits[i], &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    }
    m_ok = place.Buttons(25, 100, 90, 100);
    SetRange(4, 16);
}

void CChangePasswordDlg::SetRange(int min, int max) {
    NormalizePasswordRange(min, max);
    m_min = min;
    for (QLineEdit* edit : m_edits)
        edit->setMaxLength(max);
    UpdateOk();
}

void CChangePasswordDlg::SetTexts(const QString& caption, const QString& oldLabel, const QString& newLabel,
                                  const QString& retryLabel) {
    setWindowTitle(caption);
    m_labels[0]->setText(oldLabel);
    m_labels[1]->setText(newLabel);
    m_labels[2]->setText(retryLabel);
}

// Call it once, before showing the dialog: each call moves the remaining controls up by another
// row.
void CChangePasswordDlg::HideOldPassword() {
    m_askOld = false;
    m_labels[0]->hide();
    m_edits[0]->hide();
    // The other rows and the buttons move up by one row; the frame and the dialog shrink.
    const int row = CDialogUnits(font()).Y(25);
    // Direct children only, since a control's inner widgets move along with it. The loop covers
    // labels, boxes and buttons without naming them, so a control added to the constructor is
    // moved too.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == m_labels[0] || child == m_edits[0])
            continue;
        // The frame surrounds all rows, so its top stays and only its height shrinks.
        if (qobject_cast<QGroupBox*>(child))
            child->resize(child->width(), child->height() - row);
        else
            child->move(child->x(), child->y() - row);
    }
    setFixedSize(width(), height() - row);
    // The old password no longer counts, so OK may already be due.
    UpdateOk();
}

QString CChangePasswordDlg::OldPassword() const { return m_edits[0]->text(); }
QString CChangePasswordDlg::NewPassword() const { return m_edits[1]->text(); }
QString CChangePasswordDlg::Confirmation() const { return m_edits[2]->text(); }

// Tests lengths only. Whether the new password equals its confirmation is left to the caller, who
// receives both.
void CChangePasswordDlg::UpdateOk() {
    bool enough = true;
    // Starts at 1 when the old password is not asked; the hidden empty box would otherwise keep OK
    // disabled for good.
    for (int i = m_askOld ? 0 : 1; i < 3; ++i)
        enough = enough && m_edits[i]->text().size() >= m_min;
    m_ok->setEnabled(enough);
}

// Everything shown is read-only, so the user can select and copy the text but not alter it. OK
// stays enabled from the start, which is why the pointer returned by Buttons is not kept.
CSignConfirmDlg::CSignConfirmDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("執行簽章(Sign with this Certificate)"));
    const CPlacer place(this, 250, 180);
    place.Place(new QGroupBox(QString::fromUtf8("簽章內容(Plain Text tobe sign)"), this), -1, 5, 4, 240, 89);
    m_content = place.Place(new QPlainTextEdit(this), 213, 11, 15, 229, 70);
    m_content->setReadOnly(true);
    zel::ShowReadOnlyFace(*m_content, true);
    place.Place(new QGroupBox(QString::fromUtf8("簽章憑證 (Certificate information)"), this), -1, 5, 95, 185, 79);
    place.Place(new QLabel(QString::fromUtf8("憑證序號(Serial) : "), this), -1, 9, 108, 72, 12);
    m_fields[0] = place.ReadOnlyEdit(214, 87, 108, 96, 12);
    place.Place(new QLabel(QString::fromUtf8("用戶名(CommonName) :"), this), -1, 9, 125, 72, 12);
    m_fields[1] = place.ReadOnlyEdit(215, 87, 124, 96, 12);
    place.Place(new QLabel(QString::fromUtf8("憑證效期(Validity):"), this), -1, 9, 142, 100, 12);
    place.Place(new QLabel("From :", this), -1, 24, 156, 19, 12);
    m_fields[2] = place.ReadOnlyEdit(216, 45, 155, 62, 12);
    place.Place(new QLabel("to :", this), -1, 111, 156, 8, 12);
    m_fields[3] = place.ReadOnlyEdit(217, 122, 155, 62, 12);
    // Cancel above OK, as the resource has them.
    place.Buttons(195, 150, 195, 122);
}

void CSignConfirmDlg::SetTexts(const QString& content, const QString& serial, const QString& commonName,
                               const QString& notBefore, const QString& notAfter) {
    m_content->setPlainText(content);
    // The order must match m_fields as the constructor fills it: serial, common name, start and
    // end of validity.
    const QString texts[4] = {serial, commonName, notBefore, notAfter};
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setText(texts[i]);
}
