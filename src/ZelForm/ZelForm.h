#pragma once
// The form: one screen built from a form file. It is a control itself (its own properties,
// events and XML element) and owns the controls, form variables, colour rules and script text
// that its file creates. Hosts get it from the form main frame and drive it through IZelForm.

#include "IZelForm.h"
#include "XMLTraverse.h"
#include "ZelCommon/script/ScriptData.h"
#include "ZelForm/FormExport.h"
#include "ZelCtrls/ZelControl.h"
#include "ZelItem.h"
#include "ZelRequest.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

class CMsgWindow;
class CPacketData;
class CRequestInfo;
class CXMLNode;

class ZEL_FORM_API CZelForm : public IZelForm, public CZelControl {
public:
    CZelForm();
    ~CZelForm() override;

    // IZelForm
    void SetFileName(const std::string& name) override { m_strFileName = name; }
    int Open(int useCache) override;
    void Load(std::string& text) override;
    void ClearAll() override;
    void Init(IZelMainFrame* frame, IZelScript* script, IZelRealtime* realtime,
              CZelCtrlInfoMap* controlInfo) override;
    void SetFormWindow(QWidget* window) override;
    QWidget* GetFormWindow() override { return m_pFormWnd; }
    int SendRequest(const char* key, int unused) override;
    int SendRequestAsync(const char* key, int sequence, int unused) override;
    int SendNextRequest(const char* key, int replace) override;
    int SendPrevRequest(const char* key, int replace) override;
    int ReceiveResult(CRequestResult& result) override;
    void InitTracker() override {}
    void CreateNewControl(const std::string&, const CRect&) override {}
    void Select(IZelControl*) override {}
    void DeSelectAll() override {}
    void WriteXML(std::ostream& file) override;
    int ControlCopy() override { return 0; }
    int ControlPaste() override { return 0; }
    int ControlCut() override { return 0; }
    int OnPasteTab() override { return 0; }
    std::vector<IZelControl*>* GetSelectedControls() override { return nullptr; }
    const CControlMap& GetControls() override { return m_mapControls; }
    CZelRequestMap& GetRequests() override { return m_mapRequest; }
    IZelRealtime* GetRealtime() override { return m_pRealtime; }
    CFormVarGroups& GetFormvars() override { return m_formVars; }
    std::string GetFormCode() override { return m_strFormCode; }
    std::vector<ZelRefColor*>& GetRefColor() override { return m_arrRefColor; }
    void SetRequests(const CZelRequestMap&) override {}
    void DeleteFVProcessInRefColor(IZelFormVar*) override {}
    void DeleteFVProcessInControl(IZelFormVar*) override {}
    void ControlNameChanged(const std::string&, IZelControl*) override {}
    IZelFormVar* CreateFormVarEx(int type) override;
    void DestroyFormVarEx(IZelFormVar* formVar) override;
    IZelFormVar* SelectFormVarDlg() override { return nullptr; }
    IZelMainFrame* GetZelMainFrame() override { return m_pMainFrame; }
    void SetZelMenuNode(ZelMenu* node) override { m_pMenuNode = node; }
    ZelMenu* GetZelMenuNode() override { return m_pMenuNode; }
    void SetZelFormDlg(IZelFormDlg* dialog) override { m_pFormDlg = dialog; }
    IZelFormDlg* GetZelFormDlg() override { return m_pFormDlg; }
    void SetFormArg(const std::vector<std::string>& args) override { m_formArg = args; }
    const std::vector<std::string>* GetFormArg() override { return m_formArg ? &*m_formArg : nullptr; }
    IZelFormVar* GetFormVar(const char* name) override;
    IZelControl* GetControl(const char* name) override;
    IZelControl* AsIZelControl() override { return this; }
    IZelControl* GetBaseCtrl() override { return m_pBaseCtrl; }
    void SetBaseCtrl(IZelControl* control) override { m_pBaseCtrl = control; }
    IZelScript* GetFormScript() override { return m_pScript; }
    int IsRunMode() override { return m_bRunMode; }
    void Redraw() override;
    void RedrawEx() override;
    void FormRedrawWindow() override;
    void Update() override;
    void SetEditMode(int) override {}
    int GetEditMode() override { return -1; }
    void UpdateColorRef() override;
    void SetTestRunMode(int on) override { m_bTestRun = on; }
    int IsTestRunMode() override { return m_bTestRun; }
    void SetTestRunModeMain(int on) override { m_bTestRunMain = on; }
    int IsTestRunModeMain() override { return m_bTestRunMain; }
    std::string GetCurrentUpdateCode() override { return m_strCurUpdateCode; }
    int GetCurrentErrorCode() override { return m_nCurErrorCode; }
    void SetReuseSameTR(int on) override { m_bReuseSameTR = on; }
    int ResetReqData(const std::string& key) override;
    int getSave(const std::string&) override { return m_bSave; }
    void LockUI(uint32_t flags) override { m_nLockUI = flags; }
    uint32_t IsLockUI() override { return m_nLockUI; }

    // The control view.
    void InitControl(const CXMLNode& node) override;
    void WriteData(std::ostream& file, int depth) override;

    // Nesting lock while requests are outstanding: the controls are locked by the first call
    // and unlocked by the last release, which gives the focus back to the remembered edit.
    using CZelControl::LockControl;
    void LockControl();
    void ReleaseControl();
    // Empties what the file's variables, colour rules (and requests) created.
    void ClearData();
    // A request copy's real-time packets with the registry: after a reply every active packet
    // is registered, after a next page without replace only those of ACTION 3; before a new
    // query or a replacing page all are unregistered and forget the rows they had keyed.
    void RegistRealtime(ZelRequest& request, bool actionThreeOnly);
    void UnregistRealtime(ZelRequest& request);

    // Properties of the form itself (the control model's getters and setters).
    CFormColor getBgColor(const std::string&) const { return m_bgColor; }
    void setBgColor(const std::string&, const CFormColor& colour) { m_bgColor = colour; }
    int getFontOffset(const std::string&) const { return m_nFontOffset; }
    void setFontOffset(const std::string&, int offset) { FontOffsetChange(offset); }
    int getReceiveGlobal(const std::string&) const { return m_bReceiveGlobal; }
    void setReceiveGlobal(const std::string&, int on) { m_bReceiveGlobal = on; }
    int getLeftRightFlag(const std::string&) const { return m_bLeftRightFlag; }
    void setLeftRightFlag(const std::string&, int on) { m_bLeftRightFlag = on; }
    int getMouseRButton(const std::string&) const { return m_bMouseRButton; }
    void setMouseRButton(const std::string&, int on) { m_bMouseRButton = on; }
    int getSaveFlag(const std::string&) const { return m_bSave; }
    void setSave(const std::string&, int on) { m_bSave = on; }
    int getUseHotkey(const std::string&) const { return m_bUseHotkey; }
    void setUseHotkey(const std::string&, int on) { m_bUseHotkey = on; }
    int getCancelClosing(const std::string&) const { return m_bCancelClosing; }
    void setCancelClosing(const std::string&, int on) { m_bCancelClosing = on; }
    // 1 while the frame around the form's window is minimised, else the last size type.
    int getSizeState(const std::string&) const;
    void setSizeState(const std::string&, int) {}

    // Properties of any control by "owner.property"; 1 on success, 0 after a message.
    int SetProperty(const std::string& path, const std::string& value) override;
    int GetProperty(const std::string& path, std::string& value) override;
    // Runs the script function of one of the form's events with the argument text.
    void RunScript(const char* event, const char* arguments) override;
    void OnClose() override;
    void RunOnLoad() override;
    int IsLoaded() const { return m_bLoaded; }
    // Sets a property on every control of a type, down through sub-forms.
    void RunGlobalMessage(const char* type, const char* property, const char* value) override;

    // Window and input, as the host hands them on.
    long WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) override;
    int PreTranslateMessage(zel::MSG* message) override;
    // Draws the windowless controls, bottom first.
    void OnDraw(QPainter* painter) override;
    void OnRealtimeUpdate(const std::string& key) override;
    void NoteControlFault(const std::string& message) override;
    void SetTabOrder();
    void NextTab();
    void PrevTab();
    const std::vector<IZelControl*>& GetTabOrder() const { return m_arrTabOrder; }
    // Hit tests: the topmost visible control under a screen point.
    int GetControlPtInRect(IZelControl*& control, CPoint& point);
    int GetControlPtInWndRect(IZelControl*& control, const CPoint& point);
    void LayerChange(int layer);
    // The right-button menu at the message's screen point: 1 when the form handled the click.
    int InRButtonMenu(const zel::MSG& message);
    void ExecuteRMenu(int command, const CPoint& point) override;
    // Reads the linked screens of this screen and puts the submenu "連結畫面" first in menu;
    // a missing file is created empty.
    void LoadFavoriteList(QMenu* menu);
    void ExecuteFavoriteRMenu(int index);
    void BaseFavoriteSave(const std::string& path);
    const std::vector<std::string>& GetFavoriteList() const { return m_arrFavorite; }
    static std::string FavoriteFilePath();
    void setLayer(const std::string&, int layer) override { LayerChange(layer); }
    void FontOffsetChange(int offset) override;
    void SizeChange(int dx, int dy) override;

    // Request bodies: false, after a message, when a value does not fit its layout, so that no
    // malformed body goes out.
    bool MakeIn(const ZelItem& item, CPacketData& body, int index);
    // The text of a request item's variable; a password edit's own handle as its password.
    std::string ItemText(IZelFormVar* var, int index);
    bool MakeSingleIn(const ZelRecord& record, CPacketData& body);
    bool MakeArrayIn(const ZelRecord& record, CPacketData& body);
    void SetRequestInfo(CRequestInfo& info, const ZelRequest& request, int kind);
    // The waiting text in the screen caption when the first request goes out.
    void WaitMessage(const std::string& key);
    // Reply bodies; each returns the bytes it consumed. Reads never pass the body: a short
    // body sets the packet's read error, which turns the reply into an error.
    int SetResult(const ZelItem& item, CPacketData& body, int index);
    int ResultSingle(const ZelRecord& record, CPacketData& body);
    int ResultArray(const ZelRecord& record, CPacketData& body, bool append);
    int ResultKey(CPacketData& body, ZelRequest& request);
    // The reply's message in the screen caption once no other reply is outstanding.
    void ErrorMessage(const CRequestResult& result);
    // The screen caption: the hosting form dialog's caption, else the title of the nearest frame
    // above the form's window, else the window's own text (engine text). Paging requests leave
    // the dialog's caption alone (throughDialog false).
    std::string GetCaption(bool throughDialog = true) const;
    void SetCaption(const std::string& text, bool throughDialog = true);

    // The form's 32-bit handle (never 0): scripts and sub-form controls name the form by it.
    uint32_t GetFormHandle() const { return m_nHandle; }
    // The window handle under which the form receives messages while it has a window, else 0.
    uint32_t GetFormHwnd() const;
    // The window id the next control gets.
    int GetNextCtrlID() const { return m_nNextCtrlID; }

    // Default property values of the form type (ZelDefault.xml), applied by every constructor.
    static CDefaultMap m_defProperty;

    // The designer's subclass and the form itself create controls and variables through these.
    using CZelControl::CreateControl;
    IZelControl* CreateControl(const std::string& type);
    std::string GetUniqueName(IZelControl* control);
    IZelFormVar* CreateZelFormVar(int type) { return CreateFormVarEx(type); }
    void DestroyZelFormVar(IZelFormVar* formVar) { DestroyFormVarEx(formVar); }

protected:
    // The tab-order index of the focused window (or its parent); the array's length if none.
    size_t CurrentTabIndex(QWidget* focus) const;
    // Handlers of the form file's elements.
    void hdlDefault(std::string& name, std::string& text, uint32_t& word1, uint32_t& word2);
    void hdlControl(std::string& name, std::string& text, uint32_t& word1, uint32_t& word2);
    void hdlScript(std::string& name, std::string& text, uint32_t& word1, uint32_t& word2);
    void hdlRequest(std::string& name, std::string& text, uint32_t& word1, uint32_t& word2);
    void ReadExFormvar(CFormVarGroup& group, const CXMLNode& node);
    // The EXFORMVAR element of the file being read, until it is read: at its place, or earlier
    // when a request's real-time packet names one of its variables.
    void ReadPendingExFormvar();
    void ReadRefColor(CFormVarGroup& group, const CXMLNode& node);
    // The REQUEST branch: request copies, their variables and their real-time packets.
    void hdlRequestItemAttr(std::string& name, std::string& text, uint32_t& word1, uint32_t& word2);
    void hdlRequestItem(std::string& name, std::string& text, uint32_t& word1, uint32_t& word2);
    void hdlRequestItemRtdata(std::string& name, std::string& text, uint32_t& word1, uint32_t& word2);
    void hdlRequestItemRtDataRecord(std::string& name, std::string& text, uint32_t& word1, uint32_t& word2);
    // Makes the group of a request key and a variable for every named input and output item.
    void CreateFormVarList(const std::string& key, ZelRequest& request);
    void CreateFormVarArray(const std::string& key, CFormVarGroup& group, std::vector<ZelRecord>& records);
    // The form's copy of the registry's template for an RTDATA element, or null after a message;
    // recNum gets the element's RECNUM.
    std::shared_ptr<RTPacket> MakeNewRTPacket(CFormVarGroup& group, const CXMLNode& element, int& recNum);

    CXMLTraverse<CZelForm> m_traverse;
    IZelMainFrame* m_pMainFrame = nullptr;
    IZelRealtime* m_pRealtime = nullptr;
    IZelFormDlg* m_pFormDlg = nullptr;
    std::optional<std::vector<std::string>> m_formArg;
    IZelControl* m_pBaseCtrl = nullptr;
    ZelMenu* m_pMenuNode = nullptr;
    int m_nNextCtrlID = 3000;
    // The faults of the CONTROL elements of the form being read (elements skipped, controls kept
    // with a fault) and of its colour rules: the first one's message, and how many more, told in
    // one box once the form is built; whether any was met outside a CONTROL element.
    bool m_bCollectControlFaults = false;
    std::string m_strControlFault;
    int m_nMoreControlFaults = 0;
    bool m_bElementFaults = false;
    QPointer<QWidget> m_pFormWnd;
    std::unique_ptr<CMsgWindow> m_pMsgWnd;
    std::string m_strFileName;
    std::string m_strFormName;
    std::string m_strFormCode;
    // Entry 0: the control registry; entries 1..8: the module of form-variable type 1..8.
    CZelCtrlInfoMap* m_pControlInfo = nullptr;
    std::array<_ZELCTRLINFO*, 9> m_moduleInfo{};
    CControlMap m_mapControls;
    std::vector<IZelControl*> m_arrTabOrder;
    std::vector<IZelControl*> m_arrDrawOrder;
    std::vector<ZelRefColor*> m_arrRefColor;
    CZelRequestMap m_mapRequest;
    CFormVarGroups m_formVars;
    // Where the REQUEST branch's handlers hand their context down: the current request copy,
    // its group, and inside an RTDATA its packet and the next RECORD's position.
    ZelRequest* m_pCurRequest = nullptr;
    CFormVarGroup* m_pCurGroup = nullptr;
    CXMLNode m_pendingExFormvar;
    bool m_bExFormvarReadEarly = false;
    RTPacket* m_pCurPacket = nullptr;
    size_t m_nCurRecord = 0;
    CScriptData m_script;
    int m_bRunMode = 1;
    // The control the designer last picked alone; the run-time form never sets it.
    IZelControl* m_pCurCtrl = nullptr;
    int m_bTestRun = 0;
    int m_bTestRunMain = 0;
    int m_nPendingCount = 0;
    QPointer<QWidget> m_pSavedFocus;
    int m_bSave = 1;
    uint32_t m_nLockUI = 0;
    uint32_t m_nHandle = 0;
    CFormColor m_bgColor{1L};
    int m_nFontOffset = 0;
    int m_bReceiveGlobal = 1;
    int m_bLeftRightFlag = 0;
    int m_bMouseRButton = 0;
    int m_bUseHotkey = 0;
    int m_bCancelClosing = 0;
    mutable int m_nSizeState = 0;
    int m_bLoaded = 0;
    std::string m_strCurUpdateCode;
    int m_nCurErrorCode = 0;
    std::vector<std::string> m_arrErrorList;
    int m_bReuseSameTR = 0;
    // Sent requests not yet answered, by request key: each is released exactly once.
    std::map<std::string, int> m_mapOutstanding;
    // Screen codes linked to this screen, as last read from the favourites file.
    std::vector<std::string> m_arrFavorite;

private:
    // The request copy of a key, or null.
    ZelRequest* FindRequest(const std::string& key);
    // The request copy a send names; "(key) request Not Found." with the caller's line when none.
    ZelRequest* FindRequestToSend(const char* key, int line);
    // Packs and hands a request to the frame: the lock, the send and the waiting text.
    bool Send(ZelRequest& request, int kind, int sequence);
    // The next (1) or previous (2) page.
    int SendPage(const char* key, int replace, int kind);
    // The window whose title is the screen caption; frame tells a frame above the form's
    // window from the window itself.
    QWidget* CaptionWindow(bool& frame) const;
    // Shows T for key K by the caption rule: after the caption's first colon, else alone.
    void ShowCaption(const std::string& key, const std::string& text, bool throughDialog = true);
    void EmptyOutputs(ZelRequest& request);
    // Releases the lock once for a sent request of that key that was not answered yet.
    void ReleaseAnswered(const std::string& key);
    // Steps shared by Open and Load once a document is there: the root's attributes, the walk
    // and the script. False when the document has no root element.
    bool BuildFrom(const CXMLNode& root);
    void LoadEmptyScript();
    // Stores an item in a group; an item already stored under the name is given back first.
    void StoreItem(CFormVarGroup& group, const std::string& name, ZelItem* item);
    void FreeItemVar(ZelItem* item);
    // Unregisters a request copy's packets, gives its definition back and destroys its
    // variables; the copy itself stays in the map.
    void FreeRequest(const std::string& key, ZelRequest& request);
    _ZELCTRLINFO* ModuleOfType(int type) const;
    void RegisterEvents();
    void RegisterProperties();
    void RegisterRMenu();
    bool FocusTabControl(size_t index);
    // Drops: the four control types that take data, and the grid's extended drop.
    void DropData(CDndData& data, bool extendedOnly);
};
