#pragma once
// A form: one screen built from a form file, itself a control. Operations in their designed
// slot order (the same in every library that calls them); the operations of the request,
// event, window and real-time sides take their slots between these when they are built. The
// run-time form answers the design-time operations (selection, clipboard, edit mode) with
// nothing, 0, null or -1; the designer's form gives them bodies.

#include "IZelBase.h"
#include "IZelControl.h"
#include "ZelCtrlInfo.h"
#include "ZelMsg.h"
#include "ZelRequest.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class CFormVarGroups;
class CRequestResult;
class IZelFormDlg;
class IZelFormVar;
class IZelMainFrame;
class IZelRealtime;
class IZelScript;
class QWidget;
class ZelRefColor;
struct ZelMenu;

class IZelForm : public IZelBase {
public:
    virtual void SetFileName(const std::string& name) = 0;
    // Builds the form from the file named by SetFileName: 1 when built, 0 when not.
    virtual int Open(int useCache) = 0;
    // Builds the form from XML text in memory (no version check, no tab order).
    virtual void Load(std::string& text) = 0;
    // Destroys everything the file created; the form can be opened again afterwards.
    virtual void ClearAll() = 0;
    virtual void Init(IZelMainFrame* frame, IZelScript* script, IZelRealtime* realtime,
                      CZelCtrlInfoMap* controlInfo) = 0;
    // The host's widget; controls become its children while the file is read.
    virtual void SetFormWindow(QWidget* window) = 0;
    // The window on which the form paints its windowless controls.
    virtual QWidget* GetFormWindow() = 0;
    // Requests by their key in the form; the second argument is not read. Always 0.
    virtual int SendRequest(const char* key, int unused) = 0;
    // A new query without the waiting interlock, carrying the caller's sequence number.
    virtual int SendRequestAsync(const char* key, int sequence, int unused) = 0;
    // The next or previous page; replace non-zero replaces the rows instead of appending.
    virtual int SendNextRequest(const char* key, int replace) = 0;
    virtual int SendPrevRequest(const char* key, int replace) = 0;
    // Unpacks a reply into the request's output variables. Always 0.
    virtual int ReceiveResult(CRequestResult& result) = 0;
    virtual void InitTracker() = 0;
    virtual void CreateNewControl(const std::string& type, const CRect& rect) = 0;
    virtual void Select(IZelControl* control) = 0;
    virtual void DeSelectAll() = 0;
    // Writes the whole form file.
    virtual void WriteXML(std::ostream& file) = 0;
    virtual int ControlCopy() = 0;
    virtual int ControlPaste() = 0;
    virtual int ControlCut() = 0;
    // The run-time form does nothing and returns 0.
    virtual int OnPasteTab() = 0;
    virtual std::vector<IZelControl*>* GetSelectedControls() = 0;
    // Every control of the form by name; callers only walk it.
    virtual const CControlMap& GetControls() = 0;
    // The form's own copies of its request definitions, by request key.
    virtual CZelRequestMap& GetRequests() = 0;
    virtual IZelRealtime* GetRealtime() = 0;
    virtual CFormVarGroups& GetFormvars() = 0;
    virtual std::string GetFormCode() = 0;
    virtual std::vector<ZelRefColor*>& GetRefColor() = 0;
    // Makes the form's requests those of the map by key; the form takes its own copies and the
    // caller keeps the map. Only a form being designed stores them: a run-time form ignores it.
    virtual void SetRequests(const CZelRequestMap& requests) = 0;
    virtual void DeleteFVProcessInRefColor(IZelFormVar* formVar) = 0;
    virtual void DeleteFVProcessInControl(IZelFormVar* formVar) = 0;
    virtual void ControlNameChanged(const std::string& oldName, IZelControl* control) = 0;
    // A new variable of type code 1..8 from its module, or null after a message.
    virtual IZelFormVar* CreateFormVarEx(int type) = 0;
    virtual void DestroyFormVarEx(IZelFormVar* formVar) = 0;
    virtual IZelFormVar* SelectFormVarDlg() = 0;
    virtual IZelMainFrame* GetZelMainFrame() = 0;
    virtual void SetZelMenuNode(ZelMenu* node) = 0;
    virtual ZelMenu* GetZelMenuNode() = 0;
    virtual void SetZelFormDlg(IZelFormDlg* dialog) = 0;
    virtual IZelFormDlg* GetZelFormDlg() = 0;
    // The texts a screen was opened with, which its scripts read; set before its load event.
    virtual void SetFormArg(const std::vector<std::string>& args) = 0;
    // Null when the form was given none.
    virtual const std::vector<std::string>* GetFormArg() = 0;
    // "GROUP.NAME" looks in that group (split at the first dot); a bare name in every group in
    // the order they were created, the first group holding it wins. Null when missing; the form
    // keeps ownership.
    virtual IZelFormVar* GetFormVar(const char* name) = 0;
    // The control of exactly that name, or null; the form keeps ownership.
    virtual IZelControl* GetControl(const char* name) = 0;
    // The form's own control view: its Redraw repaints the windowless controls, its
    // getLayer("LAYER") is the current layer (0 = none selected), its IsDisDraw whether
    // drawing of the whole form is off.
    virtual IZelControl* AsIZelControl() = 0;
    virtual IZelControl* GetBaseCtrl() = 0;
    virtual void SetBaseCtrl(IZelControl* control) = 0;
    virtual IZelScript* GetFormScript() = 0;
    // Non-zero when the form runs as a screen, 0 while it is designed.
    virtual int IsRunMode() = 0;
    // Invalidates the window without erasing.
    virtual void Redraw() = 0;
    // Full redraw: colour rules re-evaluated, every control redrawn and updated.
    virtual void RedrawEx() = 0;
    // Repaints the window and its children at once.
    virtual void FormRedrawWindow() = 0;
    // Updates the form's conditional colours, then every control.
    virtual void Update() = 0;
    virtual void SetEditMode(int mode) = 0;
    // -1 on a run-time form.
    virtual int GetEditMode() = 0;
    virtual void UpdateColorRef() = 0;
    virtual void SetTestRunMode(int on) = 0;
    virtual int IsTestRunMode() = 0;
    virtual void SetTestRunModeMain(int on) = 0;
    virtual int IsTestRunModeMain() = 0;
    // The key and message code of the reply being applied; empty and 0 otherwise.
    virtual std::string GetCurrentUpdateCode() = 0;
    virtual int GetCurrentErrorCode() = 0;
    virtual void SetReuseSameTR(int on) = 0;
    // Releases the request's real-time packets: 1 when the form has that request, else 0.
    virtual int ResetReqData(const std::string& key) = 0;
    // Whether the form may be stored in the recovery layout (SAVE).
    virtual int getSave(const std::string& name) = 0;
    virtual void LockUI(uint32_t flags) = 0;
    virtual uint32_t IsLockUI() = 0;

    // Properties of any control by "owner.property"; 1 on success, 0 after a message.
    virtual int SetProperty(const std::string& path, const std::string& value) = 0;
    virtual int GetProperty(const std::string& path, std::string& value) = 0;
    // Runs the script function of one of the form's events with the argument text.
    virtual void RunScript(const char* event, const char* arguments) = 0;
    virtual void OnClose() = 0;
    // ONLOAD, then every control's AfterOpen, then the opened screens reported to the frame.
    virtual void RunOnLoad() = 0;
    // Sets a property on every control of a type, down through sub-forms that receive it.
    virtual void RunGlobalMessage(const char* type, const char* property, const char* value) = 0;
    // The host window's messages: WM_SIZE and drops (always 0), and keys before dispatch
    // (1 when the form consumed the message).
    virtual long WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) = 0;
    virtual int PreTranslateMessage(zel::MSG* message) = 0;
    // Draws the windowless controls; hosts call it from their paint.
    virtual void OnDraw(QPainter* painter) = 0;
    // New real-time data reached the variables of a key: colour rules and controls update,
    // ONRTUPDATEAFTER runs and every variable's changed flag is cleared. Nothing without a window.
    virtual void OnRealtimeUpdate(const std::string& key) = 0;
    // A fault of a control met while a CONTROL element is read and created, or of a colour rule's
    // condition: told in the one box the form shows once it is built; outside a build it is shown
    // at once.
    virtual void NoteControlFault(const std::string& message) = 0;
};
