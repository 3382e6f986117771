#include "Main/ca/CaConfirmDlg.h"

#include "CaSettings/CaSettings.h"
#include "Main/ca/CaSigner.h"
#include "Main/ca/CaWait.h"
#include "Main/diag/PacketLog.h"
#include "ZelCommon/files/CertRoot.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/paint/FontAlias.h"
#include "ZelCommon/text/LiteralText.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/UtilLib.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cctype>

namespace {

const QColor kButtonFace(232, 134, 139);
const QColor kThickPen(153, 29, 35);
const QColor kBand(240, 210, 210);

// The owner-drawn buttons: a filled rectangle, its frame thick while focused or pressed, and
// the caption centred in the dialog font.
class CCaButton : public QPushButton {
public:
    CCaButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
        setAutoDefault(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const bool strong = hasFocus() || isDown();
        painter.setBrush(kButtonFace);
        painter.setPen(strong ? QPen(kThickPen, 2) : QPen(Qt::black, 1));
        painter.drawRect(strong ? rect().adjusted(1, 1, -1, -1) : rect().adjusted(0, 0, -1, -1));
        painter.setFont(font());
        painter.setPen(Qt::black);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

struct Placement {
    int id;
    int line;
    int column;
    int width;
};
constexpr Placement kPlacements[] = {
    {CCaConfirmDlg::IDC_DOWNLOAD, 4, 21, 6},  {CCaConfirmDlg::IDC_EXPAND, 6, 15, 6},
    {CCaConfirmDlg::IDC_SAVE, 11, -1, 48},    {CCaConfirmDlg::IDC_USERID, 13, 8, 12},
    {CCaConfirmDlg::IDC_PASSWORD, 15, 8, 12}, {CCaConfirmDlg::IDC_FOLDER, 17, 8, 16},
    {CCaConfirmDlg::IDC_BROWSE, 17, 25, 4},   {CCaConfirmDlg::IDC_CONFIRM, 17, 30, 7},
};

// The explanation, one text per line of the grid (eighteen lines, most of them empty).
QString LineText(int line) {
    switch (line) {
    case 0:
        return QStringLiteral("親愛的客戶：");
    case 2:
        return QStringLiteral("為保護您的帳戶安全，登入使用 Orvexa 前必須通過憑證驗章檢驗。");
    case 4:
        return QStringLiteral("一、若您尚未申請憑證或憑證已過期，請點選") + QString(8, QChar(0x3000)) +
               QStringLiteral("進行憑證申請。");
    case 6:
        return QStringLiteral("二、若您已有有效憑證，請進行");
    case 8:
        return QStringLiteral("如有任何問題，請於營業時間內撥打本公司客服專線，將有專人為您服務。");
    case 13:
        return QStringLiteral("憑證身份ID：");
    case 15:
        return QStringLiteral("憑證檔案密碼：");
    case 17:
        return QStringLiteral("憑證檔案路徑：");
    default:
        return {};
    }
}

std::string TrimRight(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

// Restores the arrow cursor when the confirmation stays open.
class CWaitCursor {
public:
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

CCaConfirmDlg::CCaConfirmDlg(QWidget* owner, zel::HWND mainWnd, const std::string& userId,
                             const std::string& folder, const CCaSigner& signer, CDiagLog* log)
    : QDialog(owner), m_hMainWnd(mainWnd), m_strUserId(userId), m_signer(signer), m_pLog(log),
      m_window([](const CMsg&) -> int64_t { return 0; }) {
    setWindowTitle(QStringLiteral("憑證認證"));
    setModal(true);
    CFontAlias::Install();
    // A heavy face whose character cell is 384 / the dialog base-unit height (16 for the system
    // font the layout was made with) pixels high: the grid of lines and characters fits it.
    m_font = QFont(QStringLiteral("Microsoft JhengHei"));
    m_font.setWeight(QFont::Black);
    const int cell = 384 / kBaseUnitHeight;
    m_font.setPixelSize(cell);
    const int measured = QFontMetrics(m_font).height();
    if (measured > cell) m_font.setPixelSize(std::max(1, cell * cell / measured));
    m_font.setStyleStrategy(QFont::PreferAntialias);
    setFont(m_font);

    m_pDownload = new CCaButton(QStringLiteral("下載憑證"), this);
    m_pExpand = new CCaButton(QStringLiteral("憑證檢驗"), this);
    m_pBrowse = new CCaButton(QStringLiteral("瀏覽"), this);
    m_pConfirm = new CCaButton(QStringLiteral("驗證並登入"), this);
    m_pUserId = new QLineEdit(this);
    m_pPassword = new QLineEdit(this);
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pPassword->setMaxLength(10);
    m_pFolder = new QLineEdit(this);
    m_pFolder->setMaxLength(260);
    m_pSave = new QCheckBox(QStringLiteral("儲存憑證設定，不再提示。    (請勿在不信任的電腦儲存)"), this);
    m_pDownload->setProperty("controlId", int(IDC_DOWNLOAD));
    m_pExpand->setProperty("controlId", int(IDC_EXPAND));
    m_pBrowse->setProperty("controlId", int(IDC_BROWSE));
    m_pConfirm->setProperty("controlId", int(IDC_CONFIRM));
    m_pUserId->setProperty("controlId", int(IDC_USERID));
    m_pPassword->setProperty("controlId", int(IDC_PASSWORD));
    m_pFolder->setProperty("controlId", int(IDC_FOLDER));
    m_pSave->setProperty("controlId", int(IDC_SAVE));

    // The id is for display only, in capitals.
    if (!userId.empty()) {
        m_pUserId->setText(QString::fromStdString(CUtilLib::ANSItoUTF8(userId)).toUpper());
        m_pUserId->setEnabled(false);
    }
    m_pFolder->setText(QString::fromStdString(folder));

    connect(m_pExpand, &QPushButton::clicked, this, [this] { setFixedSize(kWidth, kExpandedHeight); });
    connect(m_pBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_pConfirm, &QPushButton::clicked, this, [this] { OnConfirm(); });
    connect(m_pDownload, &QPushButton::clicked, this, [this] { OnDownload(); });

    m_nCharWidth = std::max(1, QFontMetrics(m_font).horizontalAdvance(QStringLiteral("寬")));
    PlaceControls();
    // Only the explanation shows until the input rows are asked for.
    setFixedSize(kWidth, kCollapsedHeight);
}

CCaConfirmDlg::~CCaConfirmDlg() = default;

QWidget* CCaConfirmDlg::Control(int id) const {
    for (QWidget* control : {static_cast<QWidget*>(m_pDownload), static_cast<QWidget*>(m_pExpand),
                             static_cast<QWidget*>(m_pBrowse), static_cast<QWidget*>(m_pConfirm),
                             static_cast<QWidget*>(m_pUserId), static_cast<QWidget*>(m_pPassword),
                             static_cast<QWidget*>(m_pFolder), static_cast<QWidget*>(m_pSave)})
        if (control->property("controlId").toInt() == id) return control;
    return nullptr;
}

std::string CCaConfirmDlg::SuggestedBase() {
    return zel::CertRootDir(QDir::homePath().toStdString()) + "/";
}

std::string CCaConfirmDlg::CutPfxName(const std::string& folder) {
    static const std::string kName = "brelmont.pfx";
    if (folder.size() <= kName.size()) return folder;
    const size_t at = folder.size() - kName.size();
    const char separator = folder[at - 1];
    if (separator != '/' && separator != '\\') return folder;
    for (size_t i = 0; i < kName.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(folder[at + i])) != kName[i]) return folder;
    return folder.substr(0, at);
}

void CCaConfirmDlg::PlaceControls() {
    const int height = kLineHeight * 5 / 4;
    for (const Placement& place : kPlacements)
        if (QWidget* control = Control(place.id))
            control->setGeometry(kLeft + place.column * m_nCharWidth,
                                 kTop + place.line * kLineHeight - (height - kLineHeight) / 2,
                                 place.width * m_nCharWidth, height);
}

void CCaConfirmDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(20, 350), QPoint(860, 550)), kBand);
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    for (int line = 0; line < 18; ++line) {
        const QString text = LineText(line);
        if (!text.isEmpty())
            painter.drawText(QRect(kLeft, kTop + line * kLineHeight, width() - kLeft, kLineHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void CCaConfirmDlg::keyPressEvent(QKeyEvent* event) {
    // Enter is the dialog's OK, which ends it like Cancel.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        done(0);
        return;
    }
    QDialog::keyPressEvent(event);
}

void CCaConfirmDlg::OnBrowse() {
    const std::string folder = m_pFolder->text().toStdString();
    QFileDialog dialog(this, QStringLiteral("瀏覽"),
                       QString::fromStdString(folder.empty() ? SuggestedBase() : folder),
                       QStringLiteral("Brelmont.pfx (*.pfx)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    m_pFolder->setText(QFileInfo(dialog.selectedFiles().front()).absolutePath() + "/");
}

void CCaConfirmDlg::OnConfirm() {
    // One confirmation at a time: a click that arrives inside a wait is dropped.
    if (m_bBusy || CCaWait::IsWaiting()) return;
    m_bBusy = true;
    const struct Release {
        bool& busy;
        ~Release() { busy = false; }
    } release{m_bBusy};

    std::string password = TrimRight(m_pPassword->text().left(10).toStdString());
    std::string folder = TrimRight(m_pFolder->text().toStdString());
    if (password.empty()) {
        CPrompt::Show(Big5("請確認憑證密碼"), Big5("憑證檢驗失敗"), zel::MB_OK | zel::MB_ICONWARNING);
        return;
    }
    folder = CutPfxName(folder);
    if (folder.empty()) {
        CPrompt::Show(Big5("請確認憑證檔案路徑"), Big5("憑證檢驗失敗"),
                      zel::MB_OKCANCEL | zel::MB_ICONWARNING);
        return;
    }
    bool passed = false;
    {
        const CWaitCursor cursor;
        std::string text;
        const zel::HWND comm = CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_PELION"));
        if (!m_signer.TrySign(m_strUserId, password, folder, CCaWait::SessionTag(m_hMainWnd, comm), text, m_pLog)) {
            CPrompt::Show(text, Big5("檢驗失敗"), zel::MB_OK | zel::MB_ICONERROR);
            return;
        }
        passed = CCaWait::ServerConfirm(m_window.GetHwnd(), comm, text) == CCaWait::kSuccess;
    }
    if (!passed) {
        CPrompt::Show(Big5("伺服器檢驗失敗，請確認該憑證檔案是否已被註銷或逾期。"), Big5("檢驗失敗"),
                      zel::MB_OK | zel::MB_ICONERROR);
        return;
    }
    if (m_pLog) m_pLog->Write("User Confirmed CA Path/Pass\r\n");
    if (m_pSave->isChecked() && CCaSettings::Write(m_strUserId, password, folder) && m_pLog)
        m_pLog->Write("User Updated CA Settings.\r\n");
    done(1);
}

void CCaConfirmDlg::OnDownload() {
    if (m_bBusy || CCaWait::IsWaiting()) return;
    m_bBusy = true;
    showMinimized();
    const int exitCode =
        CCaWait::RunCertManager(m_hMainWnd, CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_PELION")));
    if (m_pLog) m_pLog->Write("Certificate manager ended: %d\r\n", exitCode);
    // It ends with 0 whenever it ran; anything else means it did not start or broke off.
    if (exitCode != 0)
        CPrompt::Show(Big5("憑證管理程式無法啟動或異常結束 (結束代碼 ") + std::to_string(exitCode) + ")",
                      Big5("下載憑證"), zel::MB_OK | zel::MB_ICONERROR);
    m_bBusy = false;
    done(0);
}
