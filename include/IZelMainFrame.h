#pragma once
// The form main frame: the one object of the screen runtime that every open screen shares. It
// reads the module and control registries, owns the shared singletons (real-time registry, main
// menu, tool bars, dialog bar, hot keys, tab groups, active tabs) and makes and takes back the
// objects of the other libraries, so that no library links another. Operations in their
// designed relative order; the request, routing, real-time and palette operations take their
// slots between these when they are built. The virtual destructor comes from IZelBase.

#include "IZelBase.h"
#include "ZelCtrlInfo.h"
#include "ZelMsg.h"
#include "ZelRequest.h"

#include <cstdint>
#include <ostream>

#include <map>
#include <string>
#include <vector>

class CXMLParser;
class IZelActTab;
class IZelCA;
class IZelCmpr;
class IZelCrypto;
class IZelDialog;
class IZelForm;
class IZelFormDlg;
class IZelFormDlgBar;
class IZelHotKey;
class IZelMainProc;
class IZelMainView;
class IZelMenu;
class IZelRealtime;
class IZelScript;
class IZelTabGrp;
class IZelToolBar;
class QMenuBar;
class QToolBar;
class QWidget;
class CRequestInfo;
class CRequestResult;
class CTimeOutInfo;
class ZelUIActTabBar;
class ZelUIFormDlgBar;
struct ZelUserInfo;
namespace zel {
struct MSG;
}

class IZelMainFrame : public IZelBase {
public:
    // True when a key-down message was a hot key and ran: the message is consumed.
    virtual bool PreTranslateMessage(zel::MSG* msg) = 0;
    // Control types by name.
    virtual CZelCtrlInfoMap& GetControlInfo() = 0;
    // The shared request definitions by code.
    virtual CZelRequestMap& GetRequestList() = 0;
    // Stores the main application and hands it to the real-time registry.
    virtual void SetMainWindow(IZelMainProc* mainProc) = 0;
    // The main application's interface, null before SetMainWindow.
    virtual IZelMainProc* GetMainProc() = 0;
    // Forms by their window: results for that window go to the form.
    virtual void RegistForm(zel::HWND window, IZelForm* form) = 0;
    virtual void UnregistForm(zel::HWND window) = 0;
    // Cancels the result's time-out and hands it to the form registered for its window, else
    // sends it to that window as copy-data. Always 0.
    virtual int ReceiveResult(CRequestResult& result) = 0;
    // A packed request to the main window (copy-data with the message id), sent synchronously.
    // Always 0.
    virtual int SendRequest(const unsigned char* data, int length, int messageId) = 0;
    // The module registry's entry, or null after the message "<name> can not find".
    // The shared definition of a code ("40001_2" looks up "40001"), loaded on first use; null
    // when no request file defines it. Each call must be matched by a ReleaseRequest.
    virtual ZelRequest* GetRequest(const std::string& code) = 0;
    // Reads every request file of the Request folder; those definitions stay until the end.
    virtual void RealAllRequest() = 0;
    // Gives back what GetRequest took; the last holder unloads the definition.
    virtual void ReleaseRequest(const std::string& code) = 0;
    virtual _ZELCTRLINFO* GetModuleInfo(const std::string& name) = 0;
    // Factories by module name: a new object each time, given back through the pair's destroy.
    // A module missing from the registry shows "<module> module can not find" and gives null.
    virtual IZelForm* CreateForm() = 0;
    virtual void DestroyForm(IZelForm* form) = 0;
    virtual IZelScript* CreateZelScript() = 0;
    virtual void DestroyZelScript(IZelScript* script) = 0;
    virtual IZelRealtime* CreateZelRealtime() = 0;
    virtual void DestroyZelRealtime(IZelRealtime* realtime) = 0;
    virtual IZelFormDlg* CreateZelFormDlg() = 0;
    virtual void DestroyZelFormDlg(IZelFormDlg* dialog) = 0;
    virtual IZelFormDlgBar* CreateZelFormDlgBar() = 0;
    virtual void DestroyZelFormDlgBar(IZelFormDlgBar* bar) = 0;
    // Index 0 only: the dialog bar opens the form file in the bar window. Always 0.
    virtual int OpenZelFormDlgBar(ZelUIFormDlgBar* bar, const std::string& name, int index) = 0;
    virtual IZelFormDlgBar* GetZelFormDlgBar(int index) = 0;
    virtual IZelActTab* CreateZelActTab() = 0;
    virtual void DestroyZelActTab(IZelActTab* actTab) = 0;
    // The active tabs' Open result.
    virtual int OpenZelActTab(ZelUIActTabBar* bar, IZelMainProc* mainProc, IZelMenu* menu,
                              const std::string& file) = 0;
    virtual IZelActTab* GetZelActTab() = 0;
    virtual IZelTabGrp* CreateZelTabGrp() = 0;
    virtual void DestroyZelTabGrp(IZelTabGrp* tabGrp) = 0;
    // Always 1.
    virtual int OpenZelTabGrp(const std::string& file) = 0;
    virtual IZelTabGrp* GetZelTabGrp() = 0;
    virtual IZelMenu* CreateZelMainMenu() = 0;
    virtual void DestroyZelMainMenu(IZelMenu* menu) = 0;
    // Builds the main menu into the window menu with the user's rights.
    virtual void OpenMainMenu(QMenuBar* menu, const std::string& file) = 0;
    virtual IZelMenu* GetMainMenu() = 0;
    virtual IZelToolBar* CreateZelToolBar() = 0;
    virtual void DestroyZelToolBar(IZelToolBar* toolBar) = 0;
    virtual void OpenToolBar(QToolBar* window, IZelMenu* menu, const std::string& file, int index) = 0;
    // Tool bar 0 to 4 (the main application opens five).
    virtual IZelToolBar* GetToolBar(int index) = 0;
    virtual void SaveToolBar(int index) = 0;
    // Calls SetZelMenu (menu), Open (file) and SetMainFrame (main application) on the view.
    virtual void OpenMainView(IZelMainView* view, IZelMenu* menu, const std::string& file) = 0;
    virtual IZelMainView* GetMainView() = 0;
    virtual void OpenHotKey(IZelMenu* menu, const std::string& file) = 0;
    virtual void SaveHotKey(IZelMenu* menu, const std::string& file) = 0;
    virtual IZelHotKey* GetHotkey() = 0;
    virtual IZelRealtime* GetZelRealtime() = 0;
    // The main program's timers: 400 every second counts a time-out tick; 200 after each batch of
    // real-time records refreshes the screens that received data.
    virtual void OnTimer(unsigned timerId) = 0;
    // One real-time record: market states "53" (stop) and "54" (over-time) are noted, then the
    // record goes to the real-time registry with the pending count.
    virtual void ReceiveRealtimeData(const std::string& key, const uint8_t* data, long length) = 0;
    // Subscription counts per real-time key: true for the first holder and when the last goes.
    virtual bool IncRealTime(const std::string& key) = 0;
    virtual bool DecRealTime(const std::string& key) = 0;
    virtual void ClearRealTime() = 0;
    // The records still pending in the batch; returns the count given.
    virtual unsigned long SetRealtimeCnt(unsigned long count) = 0;
    // Code to stop-trading mark, and code to over-time mark.
    virtual std::map<std::string, std::string>& GetStopCode() = 0;
    virtual std::map<std::string, std::string>& GetOverCode() = 0;
    // An empty mark leaves its map as it is.
    virtual void InsStopOver(const std::string& code, const std::string& stop, const std::string& over) = 0;
    // The logged-in user, kept by the main application (null until it is set).
    virtual ZelUserInfo* GetZelUserInfo() = 0;
    virtual void SetZelUserInfo(ZelUserInfo* info) = 0;
    // Setting dialogs: null at run time (the designer's frame returns them).
    virtual IZelDialog* CreateSetDialog(const std::string& name) = 0;
    virtual void DestroySetDialog(const std::string& name, IZelDialog* dialog) = 0;
    // Reserved for the designer: null at run time.
    virtual std::vector<std::string>* GetClipControls() = 0;
    virtual std::vector<std::string>* GetClipControlsName() = 0;
    // Dialogs of the dialogs library by name; every create is followed by a destroy.
    virtual IZelDialog* CreateRunDialog(const std::string& name) = 0;
    virtual void DestroyRunDialog(const std::string& name, IZelDialog* dialog) = 0;
    // A parsed file from the XML cache; callerDeletes says whether the caller owns the parser.
    virtual CXMLParser* GetXMLFile(const std::string& path, int& callerDeletes) = 0;
    // Reads request definitions from XML text into the shared map.
    virtual void ReadRequestInfoFromString(const std::string& xml) = 0;
    // Writes one definition as a request file.
    virtual void WriteRequestInfo(std::ostream& file, const ZelRequest* request) = 0;
    virtual IZelTabGrp* CreateUserTabGrp() = 0;
    virtual void DestroyUserTabGrp(IZelTabGrp* tabGrp) = 0;
    // Always 1.
    virtual int OpenUserTabGrp(const std::string& file) = 0;
    virtual IZelTabGrp* GetUserTabGrp() = 0;
    // Loads the palette of a name ("Def1" to "Def3", "Usr"); with the active screen frame given it
    // becomes the current palette and every visible screen frame beside it redraws. The dialog
    // bar redraws either way. An unknown name changes nothing.
    virtual void ReloadColorTable(const std::string& paletteName, QWidget* window) = 0;
    // Has the form version keeper bring a form file up to date; 0 or less keeps it from opening.
    // -1 before SetMainWindow.
    virtual int ProcessVersion(const std::string& formPath) = 0;
    // The dialog bar's form for index 0, else null.
    virtual IZelForm* GetDlgBarForm(int index) = 0;
    // The certificate and crypto objects, loaded from Bin on first use and kept until their
    // unload; null (after "<library path> can not find" when the library is missing) otherwise.
    virtual IZelCA* GetZelCA() = 0;
    virtual void UnloadZelCA() = 0;
    virtual IZelCrypto* GetZelCrypto() = 0;
    virtual void UnloadZelCrypto() = 0;
    // The codec, loaded from Bin on first use; null when it is missing.
    virtual IZelCmpr* GetZelCmpr() = 0;
    virtual void UnloadZelCmpr() = 0;
    // Starts the time-out of a request the main window forwards.
    virtual void AddRequestTimeOutList(CRequestInfo* info) = 0;
    // Removes every time-out entry of the result's window, sequence number and key.
    virtual void RemoveTimeOut(CRequestResult& result) = 0;
    // Appends the grade words of an order-grade file of the Data folder (the list only grows).
    virtual void LoadTrendOrderGrade(const std::string& fileName) = 0;
    // True when the user is set and one of the grades equals the user's rights word.
    virtual bool IsAutoTrendOrderGrade() = 0;
    // Screens opened in this run: a key keeps the value it was first reported with.
    virtual void IncOpenForm(const std::string& key, const std::string& value) = 0;
    // Copies the opened screens into out; entries already in out stay unless reported again.
    virtual void GetOpenFormList(std::map<std::string, std::string>& out) = 0;
    // Tells the order-button library to release its class-wide caches.
    virtual void ClearZelOrderInfo() = 0;
    virtual IZelHotKey* CreateZelHotKey() = 0;
    virtual void DestroyZelHotKey(IZelHotKey* hotKey) = 0;
    // Answers a request that waited too long with a local time-out result.
    virtual void TimeOutReturn(CTimeOutInfo* entry) = 0;
    // One tick: answers every outstanding request whose deadline is reached.
    virtual void CheckTimeOutTr() = 0;
};
