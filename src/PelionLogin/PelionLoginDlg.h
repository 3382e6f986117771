#pragma once
// The login window: user id, password, edition and options, drawn from the skin file. It keeps
// its own copy of the connection settings, reports the user's decisions to its parent window
// with UM_LOGIN_RESULT and shows the status texts the communications process sends it. The
// password leaves the window only into that settings record.

#include "BitmapDialog.h"
#include "LoginSkin.h"
#include "ScreenKeyboard.h"

#include "IZelLogin.h"

#include <functional>
#include <memory>

class CButtonXP;
class CHtmlCtrl;
class CMsgWindow;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CPelionLoginDlg : public CBitmapDialog, public IZelLogin {
public:
    // Runs the connection settings dialog on a copy of the record; true when the user confirmed.
    using SettingsDialog = std::function<bool(ConnSettings&)>;

    CPelionLoginDlg();
    ~CPelionLoginDlg() override;

    int Create(zel::HWND parent) override;
    int ShowWindow(int command) override;
    void Close() override;
    int DoModal() override;
    int CreateModeless(zel::HWND parent) override;
    void SetLoginState(int state) override;
    void ShowMessage(std::string text) override;
    void SetLoginInfo(ConnSettings settings) override;
    ConnSettings* GetLoginInfo() override;
    void SetAutoLogin() override;
    void EnableControls(int enable) override;
    zel::HWND GetHwnd() override;

    // The connection settings dialog runs by default; the Setting button stays disabled while
    // none is given.
    void SetSettingsDialog(SettingsDialog dialog) { m_settingsDialog = std::move(dialog); }
    void SetCapsLockSource(std::function<bool()> source) { m_capsLockOn = std::move(source); }
    void SetKeyboardProgram(const std::string& program);
    const CScreenKeyboard& GetKeyboard() const { return *m_keyboard; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildWindow(zel::HWND parent);
    void DestroyWindow();
    // False when the skin could not be read and the window cancelled itself.
    bool OnInitDialog();
    bool ApplySkin();
    void TakeSettings();
    void ConnectCommands();

    void OnLogin();
    void OnIdKillFocus();
    void OnKeyButton();
    void OnAnnounce();
    void OnOffline();
    void OnScreenKeyboard();
    void OnSetting();
    void OnTracert();
    bool OnKey(QWidget* target, QKeyEvent* key);

    void SwitchLayout(bool compact);
    void SetKeyImages(bool ticked);
    void TakeUserIdFromBox();
    void FocusFirstBox();
    void RefreshStatus();
    void PostResult(int result);

    ConnSettings m_settings;
    bool m_bModal = false;
    int m_nLoginState = 0;
    bool m_bAutoLogin = false;
    bool m_bCapsNotice = true;
    zel::HWND m_parent = 0;
    std::unique_ptr<CMsgWindow> m_window; // exists while the window does
    CLoginSkin m_skin;

    // Controls, owned by the window while it exists.
    QLineEdit* m_editId = nullptr;
    QLineEdit* m_editPasswd = nullptr;
    QCheckBox* m_chkSaveId = nullptr;
    QCheckBox* m_chkOffline = nullptr;
    QCheckBox* m_chkAnnounce = nullptr;
    QComboBox* m_cmbVersion = nullptr;
    QLabel* m_status = nullptr;
    CButtonXP* m_btnLogin = nullptr;
    CButtonXP* m_btnExit = nullptr;
    CButtonXP* m_btnSetting = nullptr;
    CButtonXP* m_btnTracert = nullptr;
    CButtonXP* m_btnSkb = nullptr;
    CButtonXP* m_btnKey = nullptr;
    CHtmlCtrl* m_paneB = nullptr;
    CHtmlCtrl* m_paneN = nullptr;
    CHtmlCtrl* m_paneL = nullptr;

    SettingsDialog m_settingsDialog;
    std::function<bool()> m_capsLockOn;
    std::unique_ptr<CScreenKeyboard> m_keyboard;
};
