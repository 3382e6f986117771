#pragma once
// The tray plug-in's object: the notification-area icon with its menu (restore, mini quote,
// close) and the mini-quote windows, one per form file name.

#include "IZelPlugIn.h"
#include "ZelSystemTray/SystemTray.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <string>

class CBrelIntrDlg;

class CBrelIntrImpl : public QObject, public IBrelIntr {
public:
    // The menu's commands, also the tray icon's id and the mini quote's form.
    enum : int { kTrayId = 131, ID_TRAY_RESTORE = 32771, ID_TRAY_CLOSE = 32773, ID_TRAY_MINIQUOTE = 32774 };
    static constexpr const char* kMiniQuoteForm = "BIntr.xml";

    CBrelIntrImpl();
    ~CBrelIntrImpl() override;

    void Init(IZelMainFrame* frame, zel::HWND mainWnd, int icon, QWidget* mainWindow) override;
    int OpenIntrDlg(const std::string& formFile, const std::string& caption) override;
    void CloseIntrDlg(const std::string& formFile) override;
    void ShowIntrDlg(const std::string& formFile, int showCommand) override;

    void OnTrayCommand(int command);
    void OnTrayRestore();
    void OnTrayClose();
    void OnTrayMiniQuote();

    CSystemTray& Tray() { return m_tray; }
    CBrelIntrDlg* IntrDlg(const std::string& formFile) const;

private:
    void UpdateIntrForms();
    void CloseAllIntrDlgs();

    IZelMainFrame* m_pMainFrame = nullptr;
    zel::HWND m_hMainWnd = 0;
    QPointer<QWidget> m_pMainWnd;
    int m_hTrayIcon = 0;
    std::map<std::string, QPointer<CBrelIntrDlg>> m_mapIntrDlg;
    // Without a tray host its stand-in is in view: it is the way back to the main window.
    CSystemTray m_tray{CSystemTray::StandIn::InView};
    bool m_bTrayMade = false;
};
