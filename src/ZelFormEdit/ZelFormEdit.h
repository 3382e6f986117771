#pragma once
// The design-time form: a form out of run mode that creates, deletes, renames and draws
// controls for the designer and keeps the selection. It reports to the designer only through
// the design view (IZelDesignHost), which is its form window; the designer keeps the undo
// snapshots and the property list.

#include "ZelForm/ZelForm.h"
#include "ZelFormEdit/ControlTracker.h"
#include "ZelFormEdit/FormEditApi.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class IZelDesignHost;

class ZEL_FORMEDIT_API CZelFormEdit : public CZelForm {
public:
    // Edit modes: in layout mode the editor takes the keyboard and the mouse; in control mode
    // input goes to the form and its controls as at run time and the form is drawn over a
    // backdrop. Any other mode is kept and acts as layout mode.
    static constexpr int kLayoutMode = 0;
    static constexpr int kControlMode = 1;
    // The backdrop around the form in control mode (grey 100,100,100).
    static constexpr unsigned kBackdropColor = 0x646464;

    CZelFormEdit();
    ~CZelFormEdit() override;

    // IZelForm
    void ClearAll() override;
    // Control mode: the backdrop over the whole window, then the form's rectangle in its
    // background colour; then the windowless controls.
    void OnDraw(QPainter* painter) override;
    // Every control of the form becomes trackable (in the map's order) and the form's own
    // tracker takes the form's "RECT". The host calls it once a form is loaded.
    void InitTracker() override;
    // A control of a registered type at the rectangle, named after its class with the first
    // free number, at the end of the tab and draw orders and then the only selected control.
    // Nothing when the type is unknown (the form says so) or every number is taken.
    void CreateNewControl(const std::string& type, const CRect& rect) override;
    void Select(IZelControl* control) override;
    void DeSelectAll() override;
    // The selection, primary control last.
    std::vector<IZelControl*>* GetSelectedControls() override { return &m_ctrlTracker.GetSelection(); }
    // Enters the control under its new "NAME". A name another control holds is refused with a
    // message and the control gets its old name back; the form itself is never renamed here.
    void ControlNameChanged(const std::string& oldName, IZelControl* control) override;
    void SetEditMode(int mode) override;
    int GetEditMode() override { return m_nEditMode; }

    // Layout mode: the mouse and keys edit the controls (the pointer position of a mouse
    // message is in lParam, in the form window's client coordinates, as the host converts it).
    // Control mode: everything goes to the form as at run time.
    int PreTranslateMessage(zel::MSG* message) override;
    // A press at the point: resizes the form by its right edge, bottom edge or corner, or
    // selects and starts dragging controls. 1 when the press was used.
    int LButtonDown(int x, int y, unsigned flags);
    int RButtonDown(int x, int y, unsigned flags);
    // The pointer shape over a control's handles or the form's resize edges; false when the
    // window's own applies.
    bool OnSetCursor(CPoint point);
    // The design-time menu of the form and of the topmost windowed control at the message's
    // screen point. TRUE when it was shown; nothing is shown when neither offers an item.
    int InRButtonMenu(const zel::MSG& message);

    // Layout mode keys (virtual-key codes): arrows move or, with Shift, resize the selection,
    // Space spreads it, Delete deletes it, Tab walks the tab order, letters and digits type
    // into the one selected control's caption. TRUE when the key was used.
    int PreTranslateKeyDown(int key, int64_t lParam);
    int ProcessKeyDownArrow(int key, int64_t lParam);
    int ProcessKeyDownSpace();
    int ProcessKeyDownDelete();
    int ProcessKeyDownTab(int key, int64_t lParam);
    int ProcessKeyDownChar(int key, int64_t lParam);

    // The clip store of the designer's frame: copy keeps the selected controls' XML, names and
    // rectangles; cut also deletes them; paste makes new controls from the clip 10,10 further
    // right and down each time. FALSE (and nothing changes) when the frame has no clip store.
    int ControlCopy() override;
    int ControlCut() override;
    int ControlPaste() override;
    // Lists the clip's control names on the current page of the one selected tab control.
    int OnPasteTab() override;
    // The CONTROL elements of a saved group of controls (a repository entry's root) pasted as
    // a paste does: each at its own "RECT" moved by 10,10, renamed when its name is held, and
    // then the selection. FALSE when the group holds no control.
    int InsertControls(const CXMLNode& group);

    // Requests and form variables. The form takes a copy of every request of the map whose key
    // it lacks and deletes every request whose key the map lacks, with its variables and
    // everything bound to them; a key in both keeps the form's copy.
    void SetRequests(const CZelRequestMap& requests) override;
    // Every control forgets the variable (by its full name).
    void DeleteFVProcessInControl(IZelFormVar* formVar) override;
    // Conditions testing the variable go; a rule left without conditions goes with its colour
    // variable.
    void DeleteFVProcessInRefColor(IZelFormVar* formVar) override;
    // The variable chosen in the frame's "SelectFormVar" dialog; null when cancelled or when
    // the frame cannot make the dialog.
    IZelFormVar* SelectFormVarDlg() override;

    // The control view: the node's defaults become those of design-time forms.
    void InitControl(const CXMLNode& node) override;

    // Takes the control (found by its "NAME") out of the orders, the script, the tracker and
    // the map and destroys it through its class's registry entry. The current-control slot is
    // cleared in any case; the selection is the caller's.
    void DeleteControl(IZelControl* control);
    // Moves the control to the end of the hit-test order (toEnd non-zero) or to its front,
    // where it is tested first.
    void ChangeTrackerOrder(int toEnd, IZelControl* control);
    std::vector<IZelControl*>& GetDrawOrder() { return m_arrDrawOrder; }
    CScriptData& GetScriptData() { return m_script; }
    // The first control of the list whose class is the grid's (any letter case), else null.
    static IZelControl* IsGridCtrl(const std::vector<IZelControl*>& controls);
    IZelControl* GetCurrentControl() const { return m_pCurCtrl; }
    CControlTracker& GetControlTracker() { return m_ctrlTracker; }

    // Messages to the designer. Each (name, value) pair becomes one property message in order;
    // the first pair is always sent and a later empty name ends the list.
    using CPropListItem = std::pair<std::string, std::string>;
    void UpdatePropListItem(const std::vector<CPropListItem>& items);
    // Asks the designer to keep an undo snapshot now / to go back to its last one.
    void PUSH();
    void UNDO();
    void SendDesignChanged();
    void PostDesignChanged();
    // The selection message carries the control's name (none for null); a posted one is
    // resolved by the host when it is handled, so a control deleted meanwhile is not named.
    void SendDesignSelected(IZelControl* control);
    void PostDesignSelected(IZelControl* control);

    // Default property values of design-time forms, filled by InitControl.
    static CDefaultMap m_defProperty;

protected:
    int m_nEditMode = kLayoutMode;
    // The control the arrow keys last moved, so that the host keeps one undo snapshot per
    // primary control.
    IZelControl* m_pLastArrowCtrl = nullptr;
    CControlTracker m_ctrlTracker;

protected:
    // A copy of the source under the key, with its variable group.
    void AddRequest(const std::string& key, const ZelRequest& source);
    // Lets go of the request's real-time packets and destroys its variables with their
    // bindings and group; the request stays in the map for the caller to remove.
    void DeleteRequest(ZelRequest& request);

    // One pasted control from its CONTROL element, placed at the rectangle (its own "RECT"
    // moved by 10,10 when the rectangle is empty), renamed when its name is held, selected.
    int LoadControl(const CXMLNode& element, const CRect& rect);

private:
    // The end of a drag: the controls' or the form's new rectangle is written.
    void MouseUp(CPoint point);
    void ResizeFormTo(const CRect& rect);
    bool m_bFormResizing = false;

    // The design view, when the form window is one.
    IZelDesignHost* DesignHost() const;
};
