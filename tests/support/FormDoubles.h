/*
 * Keeps the elements of a form variable in memory and answers questions about a form from public
 * fields that a test fills in. In the variable, the number and insert setters end in SetStr and
 * the number getters start from GetStr, so growth, the change mark and the handling of a bad index
 * are settled in those two. The form hands out its own fields by reference or pointer, so what a
 * caller changes through them is seen by the test, and the reverse. The two classes are not
 * linked: the form neither creates variables nor finds them by name, so a test that needs one must
 * override those methods.
 */
#pragma once
// Neutral stand-ins for a form and a form variable: every operation does nothing or gives an
// empty result, so a test overrides only what it looks at. The variable keeps its elements as
// texts and converts like a text variable.

#include "IZelForm.h"
#include "IZelFormVar.h"
#include "ZelCommon/format/TextNumber.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelItem.h"

#include <cstdlib>
#include <string>
#include <vector>

class CFormVarDouble : public IZelFormVar {
public:
    CFormVarDouble() = default;
    // Elements given here do not count as a change: GetChange stays 0 until a setter runs.
    explicit CFormVarDouble(std::vector<std::string> values) : m_values(std::move(values)) {}

    void Clear() override { m_values.clear(); }
    const std::string& GetName() override { return m_name; }
    std::string GetFullName() override { return m_group.empty() ? m_name : m_group + "." + m_name; }
    // Splits at the first dot only: "A.B.C" gives group "A" and name "B.C", which GetFullName
    // joins again. A name without a dot also clears the group left by an earlier call.
    void SetName(const std::string& name) override {
        auto dot = name.find('.');
        m_group = dot == std::string::npos ? std::string() : name.substr(0, dot);
        m_name = dot == std::string::npos ? name : name.substr(dot + 1);
    }
    void SetFullName(const std::string& name, int kind) override {
        SetName(name);
        m_kind = kind;
    }
    int GetType() override { return m_kind; }
    int GetChange() override { return m_changed; }
    void ResetChange() override { m_changed = 0; }
    void SetChange() override { m_changed = 1; }
    // The text is copied into m_buffer so that the pointer outlives this call and later changes to
    // the elements. The next GetStrPtr on the same variable, for whatever index, overwrites it.
    const char* GetStrPtr(int index) override {
        m_buffer = GetStr(index);
        return m_buffer.c_str();
    }
    // An index outside the list reads as empty text, which GetLong in turn reads as 0.
    std::string GetStr(int index) override {
        return InRange(index) ? m_values[static_cast<size_t>(index)] : "";
    }
    void SetStr(const std::string& value, int index) override {
        if (index < 0) return;
        // Writing past the end grows the list with empty texts: index 3 on a list of one gives
        // four elements, with 1 and 2 empty.
        if (static_cast<size_t>(index) >= m_values.size()) m_values.resize(static_cast<size_t>(index) + 1);
        m_values[static_cast<size_t>(index)] = value;
        // Set even when the new text equals the old one; a negative index has already returned and
        // leaves the mark alone.
        m_changed = 1;
    }
    // Writes over the element at the index and shifts nothing; the other Insert methods behave the
    // same way.
    void InsertStr(const std::string& value, int index) override { SetStr(value, index); }
    // Reads leading digits and stops at the first other character, so "12abc" gives 12 and text
    // without a number gives 0.
    int32_t GetLong(int index) override { return static_cast<int32_t>(std::atol(GetStr(index).c_str())); }
    void SetLong(int32_t value, int index) override { SetStr(std::to_string(value), index); }
    void InsertLong(int32_t value, int index) override { SetLong(value, index); }
    uint32_t GetULong(int index) override { return static_cast<uint32_t>(GetLong(index)); }
    // Passes through the signed form: 4294967295 is stored as "-1", and GetULong turns that back
    // into 4294967295. GetStr shows the signed text.
    void SetULong(uint32_t value, int index) override { SetLong(static_cast<int32_t>(value), index); }
    void InsertULong(uint32_t value, int index) override { SetULong(value, index); }
    // Engine numbers read and print the same under every locale.
    double GetDouble(int index) override { return zel::TextToDouble(GetStr(index)); }
    void SetDouble(double value, int index) override {
        // Room for the longest "%f" result: a sign, 309 digits, the point, six decimals and the
        // terminator come to 318 characters.
        char text[384];
        // Six decimals are kept, so 1.5 is stored as "1.500000" and 0.0000001 reads back as 0.
        zel::CLocaleSnprintf(text, sizeof text, "%f", value);
        SetStr(text, index);
    }
    void InsertDouble(double value, int index) override { SetDouble(value, index); }
    void Reserved22() override {}
    // The source is ignored, so this variable keeps its own elements.
    void Copy(IZelFormVar*) override {}
    int GetSize() override { return static_cast<int>(m_values.size()); }
    // Zero or a negative size empties the list; growing adds empty texts.
    void SetSize(int size) override { m_values.resize(size > 0 ? static_cast<size_t>(size) : 0); }
    // Later elements move down by one; an index outside the list is ignored.
    void RemoveAt(int index) override {
        if (InRange(index)) m_values.erase(m_values.begin() + index);
    }
    void RemoveAll() override { m_values.clear(); }

private:
    bool InRange(int index) const { return index >= 0 && static_cast<size_t>(index) < m_values.size(); }

    std::vector<std::string> m_values;
    std::string m_name;
    std::string m_group;
    std::string m_buffer;
    // Reported by GetType until SetFullName gives another kind; SetName leaves it as it is.
    int m_kind = 4;
    // Raised by SetStr and SetChange and lowered by ResetChange alone; clearing, resizing,
    // removing and renaming do not touch it.
    int m_changed = 0;
};

class CFormDouble : public IZelForm {
public:
    void SetFileName(const std::string&) override {}
    int Open(int) override { return 0; }
    void Load(std::string&) override {}
    void ClearAll() override {}
    void Init(IZelMainFrame*, IZelScript*, IZelRealtime*, CZelCtrlInfoMap*) override {}
    void SetFormWindow(QWidget* widget) override { window = widget; }
    QWidget* GetFormWindow() override { return window; }
    int SendRequest(const char*, int) override { return 0; }
    int SendRequestAsync(const char*, int, int) override { return 0; }
    int SendNextRequest(const char*, int) override { return 0; }
    int SendPrevRequest(const char*, int) override { return 0; }
    int ReceiveResult(CRequestResult&) override { return 0; }
    void InitTracker() override {}
    void CreateNewControl(const std::string&, const CRect&) override {}
    void Select(IZelControl*) override {}
    void DeSelectAll() override {}
    void WriteXML(std::ostream&) override {}
    int ControlCopy() override { return 0; }
    int ControlPaste() override { return 0; }
    int ControlCut() override { return 0; }
    int OnPasteTab() override { return 0; }
    // Null rather than an empty list, so the calling code has to cope with a missing selection.
    std::vector<IZelControl*>* GetSelectedControls() override { return nullptr; }
    const CControlMap& GetControls() override { return controls; }
    CZelRequestMap& GetRequests() override { return requests; }
    IZelRealtime* GetRealtime() override { return nullptr; }
    CFormVarGroups& GetFormvars() override { return formVars; }
    std::string GetFormCode() override { return {}; }
    std::vector<ZelRefColor*>& GetRefColor() override { return refColors; }
    // The given requests are dropped; GetRequests goes on returning the requests field, which the
    // test fills directly.
    void SetRequests(const CZelRequestMap&) override {}
    void DeleteFVProcessInRefColor(IZelFormVar*) override {}
    void DeleteFVProcessInControl(IZelFormVar*) override {}
    void ControlNameChanged(const std::string&, IZelControl*) override {}
    IZelFormVar* CreateFormVarEx(int) override { return nullptr; }
    void DestroyFormVarEx(IZelFormVar*) override {}
    IZelFormVar* SelectFormVarDlg() override { return nullptr; }
    IZelMainFrame* GetZelMainFrame() override { return nullptr; }
    void SetZelMenuNode(ZelMenu*) override {}
    ZelMenu* GetZelMenuNode() override { return nullptr; }
    void SetZelFormDlg(IZelFormDlg*) override {}
    IZelFormDlg* GetZelFormDlg() override { return nullptr; }
    void SetFormArg(const std::vector<std::string>&) override {}
    const std::vector<std::string>* GetFormArg() override { return nullptr; }
    // Null even for a variable that the test has put into formVars.
    IZelFormVar* GetFormVar(const char*) override { return nullptr; }
    IZelControl* GetControl(const char* name) override {
        // Uses find so that asking for an unknown name adds no entry to the map that GetControls
        // shares.
        auto it = controls.find(name);
        return it == controls.end() ? nullptr : it->second;
    }
    // Null until the test sets view.
    IZelControl* AsIZelControl() override { return view; }
    IZelControl* GetBaseCtrl() override { return nullptr; }
    void SetBaseCtrl(IZelControl*) override {}
    IZelScript* GetFormScript() override { return nullptr; }
    // Follows the runMode field alone; SetEditMode and SetTestRunMode do not affect it.
    int IsRunMode() override { return runMode; }
    void Redraw() override {}
    void RedrawEx() override {}
    void FormRedrawWindow() override {}
    void Update() override {}
    void SetEditMode(int) override {}
    int GetEditMode() override { return -1; }
    void UpdateColorRef() override {}
    void SetTestRunMode(int) override {}
    int IsTestRunMode() override { return 0; }
    void SetTestRunModeMain(int) override {}
    int IsTestRunModeMain() override { return 0; }
    std::string GetCurrentUpdateCode() override { return {}; }
    int GetCurrentErrorCode() override { return 0; }
    void SetReuseSameTR(int) override {}
    int ResetReqData(const std::string&) override { return 0; }
    int getSave(const std::string&) override { return saveAnswer; }
    void LockUI(uint32_t) override {}
    uint32_t IsLockUI() override { return 0; }
    int SetProperty(const std::string&, const std::string&) override { return 0; }
    // The output text is left untouched, so the caller keeps whatever it held before.
    int GetProperty(const std::string&, std::string&) override { return 0; }
    void RunScript(const char*, const char*) override {}
    void OnClose() override {}
    void RunOnLoad() override {}
    void RunGlobalMessage(const char*, const char*, const char*) override {}
    long WindowProc(uint32_t, uint64_t, int64_t) override { return 0; }
    int PreTranslateMessage(zel::MSG*) override { return 0; }
    void OnDraw(QPainter*) override {}
    void OnRealtimeUpdate(const std::string&) override {}
    // As a form outside its build: the box is shown at once.
    void NoteControlFault(const std::string& message) override { CPrompt::Show(message); }

    IZelControl* view = nullptr; // the form's own control view
    CControlMap controls;
    CZelRequestMap requests;
    // Set by SetFormWindow or directly by the test; the form never deletes it.
    QWidget* window = nullptr;
    int runMode = 1;
    int saveAnswer = 1; // whether the screen may be kept in a layout
    CFormVarGroups formVars;
    std::vector<ZelRefColor*> refColors;
};
