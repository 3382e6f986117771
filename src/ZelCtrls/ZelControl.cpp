#include "ZelControl.h"

#include "CtrlCommon.h"
#include "IZelForm.h"
#include "IZelScript.h"
#include "ZelCommon/text/Cp950.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/text/QtText.h"
#include "base/ControlFault.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <cctype>
#include <charconv>

namespace {

// Upper-cases the ASCII letters of engine text; the bytes of Big5 characters stay as they are.
void MakeUpper(std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (CCp950::IsLeadByte(byte))
            ++i;
        else
            text[i] = static_cast<char>(std::toupper(byte));
    }
}

bool IsSeparator(const std::string& key) {
    return key == "SEPARATOR" || key == "-SEPARATOR";
}

void AddMenuItem(QMenu* menu, const CZelRMenu& entry, int base) {
    QAction* action = menu->addAction(zel::ToQString(entry.m_strText));
    action->setData(base + entry.m_nCommand);
}

} // namespace

CZelControl::CZelControl() {
    m_rect.left = 0;
    m_rect.top = 0;
    m_rect.right = 100;
    m_rect.bottom = 100;
    if (!m_bInitDefaultFont) {
        LoadDefaultFont();
        m_bInitDefaultFont = 1;
    }
    m_font.fromString(m_strDefaultFont);

    CPropertyMap& map = m_mapProperty;
    AddProperty(map, PT_STRING, "NAME", &CZelControl::getName, &CZelControl::setName);
    AddProperty(map, PT_BOOL, "SHOW", &CZelControl::getShow, &CZelControl::setShow);
    AddProperty(map, PT_BOOL, "ENABLE", &CZelControl::getEnable, &CZelControl::setEnable);
    AddProperty(map, PT_BOOL, "TABSTOP", &CZelControl::getTabStop, &CZelControl::setTabStop);
    AddProperty(map, PT_INT, "TABORDER", &CZelControl::getTabOrder, &CZelControl::setTabOrder);
    AddProperty(map, PT_INT, "LAYER", &CZelControl::getLayer, &CZelControl::setLayer);
    AddProperty(map, PT_RECT, "RECT", &CZelControl::getRect, &CZelControl::setRect, AS_REPOSWINDOW);
    AddProperty(map, PT_INT, "LEFT", &CZelControl::getLeft, &CZelControl::setLeft, AS_REPOSWINDOW);
    AddProperty(map, PT_INT, "TOP", &CZelControl::getTop, &CZelControl::setTop, AS_REPOSWINDOW);
    AddProperty(map, PT_INT, "WIDTH", &CZelControl::getWidth, &CZelControl::setWidth, AS_REPOSWINDOW);
    AddProperty(map, PT_INT, "HEIGHT", &CZelControl::getHeight, &CZelControl::setHeight, AS_REPOSWINDOW);
    AddProperty(map, PT_FONT, "FONT", &CZelControl::getFont, &CZelControl::setFont, AS_REDRAW);
    AddProperty(map, PT_CHOICE, "HANCHOR", &CZelControl::getHAnchor, &CZelControl::setHAnchor, AS_NONE,
                "None\nMove\nResize\nFResize");
    AddProperty(map, PT_CHOICE, "VANCHOR", &CZelControl::getVAnchor, &CZelControl::setVAnchor, AS_NONE,
                "None\nMove\nResize\nFResize");
    AddProperty(map, PT_BOOL, "DISDRAW", &CZelControl::getDisDraw, &CZelControl::setDisDraw, AS_REDRAW);

    m_tracker.m_nStyle = CRectTracker::hatchedBorder | CRectTracker::resizeOutside;
    m_tracker.m_nHandleSize = 5;
}

CZelControl::~CZelControl() {
    m_bDisDraw = 1;
    for (QPointer<QMenu>& popup : m_arrPopupMenu)
        delete popup.data();
    delete m_pWnd.data();
}

void CZelControl::Enter(CPropertyMap& map, std::unique_ptr<CBaseProperty> property) {
    // Bits from 100 upwards belong to events.
    assert(property->GetOrder() < 100);
    std::string name = property->GetName();
    map[name] = std::move(property);
    m_arrPropertyOrder.push_back(std::move(name));
}

void CZelControl::AddEvent(CEventMap& map, const std::string& name, const std::string& script,
                           const std::string& signature) {
    int id = 100 + static_cast<int>(map.size());
    assert(id < 256);
    map[name] = std::make_unique<CZelEvent>(name, script, signature, id);
    m_arrEventOrder.push_back(name);
}

void CZelControl::AddRMenu(CRMenuMap& map, const std::string& key, const std::string& text, int mode,
                           int command) {
    if (!IsSeparator(key) && map.count(key)) CPrompt::Show("samemenu : " + key);
    map[key] = std::make_unique<CZelRMenu>(key, text, mode, command);
    m_arrRMenuOrder.push_back(key);
}

// ---- properties by name ----

CBaseProperty* CZelControl::FindProperty(std::string& name) const {
    MakeUpper(name);
    const std::string key = CtrlCommon::RemoveBraket(name, '[', ']');
    if (auto it = m_mapProperty.find(key); it != m_mapProperty.end()) return it->second.get();
    // A few names are registered with a lower-case letter (INDExMULTI); they are found all the same.
    for (const auto& [registered, property] : m_mapProperty) {
        std::string upper = registered;
        MakeUpper(upper);
        if (upper == key) return property.get();
    }
    return nullptr;
}

bool CZelControl::SetPropA(std::string name, const std::string& value) {
    CBaseProperty* property = FindProperty(name);
    if (!property) return false;
    // Marked before the type is looked at: a refused method still counts as written.
    m_attrCheck.SetAttr(property->GetOrder(), 1);
    if (!property->IsTextType()) return false;
    return property->WriteText(*this, name, value);
}

bool CZelControl::GetPropA(std::string name, std::string& value) {
    CBaseProperty* property = FindProperty(name);
    if (!property || !property->IsTextType()) return false;
    std::string text;
    if (!property->ReadText(*this, name, text)) return false;
    value = std::move(text);
    return true;
}

bool CZelControl::ExecProp(std::string name, const std::string& argument) {
    CBaseProperty* property = FindProperty(name);
    if (!property || property->GetType() != PT_METHOD) return false;
    return property->WriteText(*this, name, argument);
}

const CPropertyMap& CZelControl::GetPropertyMap(std::vector<std::string>& names) const {
    names = m_arrPropertyOrder;
    return m_mapProperty;
}

const CEventMap& CZelControl::GetEventMap(std::vector<std::string>& names) const {
    names = m_arrEventOrder;
    return m_mapEvent;
}

void CZelControl::SetAttrFlag(int type, std::string name, bool on) {
    if (type == PT_EVENT) {
        auto it = m_mapEvent.find(name);
        if (it != m_mapEvent.end()) m_attrCheck.SetAttr(it->second->m_nID, on ? 1 : 0);
        return;
    }
    auto it = m_mapProperty.find(name);
    if (it != m_mapProperty.end()) m_attrCheck.SetAttr(it->second->GetOrder(), on ? 1 : 0);
}

CAttrCheck* CZelControl::GetAttrFlag() {
    return &m_attrCheck;
}

void CZelControl::RunAfterSetAction(int action) {
    switch (action) {
    case AS_REDRAW:
        Redraw();
        break;
    case AS_REPOSWINDOW:
        ReposWindow();
        break;
    case AS_RECREATE:
        ReCreate();
        break;
    default:
        break;
    }
}

bool CZelControl::GetPropIndex(const std::string& name, int& index, int limit) {
    size_t open = name.find('[');
    size_t close = open == std::string::npos ? std::string::npos : name.find(']', open);
    if (close == std::string::npos || close == open + 1) return false;
    int value = 0;
    const char* first = name.data() + open + 1;
    const char* last = name.data() + close;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || value < 0 || value >= limit) return false;
    index = value;
    return true;
}

// ---- events ----

void CZelControl::FireEvent(const std::string& eventName, const std::string& arguments) {
    if (!m_pScript) return;
    auto it = m_mapEvent.find(eventName);
    if (it == m_mapEvent.end() || it->second->m_strScript.empty()) return;
    m_pScript->RunFunction(it->second->m_strScript, arguments);
}

void CZelControl::FireEvent(const std::string& eventName, const std::vector<std::string>& arguments) {
    if (!m_pScript) return;
    auto it = m_mapEvent.find(eventName);
    if (it == m_mapEvent.end() || it->second->m_strScript.empty()) return;
    m_pScript->RunFunctionArgs(it->second->m_strScript, arguments);
}

// ---- right-click menus ----

void CZelControl::MakeupRMenu(QMenu* menu, const CPoint&, int mode) {
    if (!menu) return;
    // Popups of earlier menus went with those menus.
    std::erase_if(m_arrPopupMenu, [](const QPointer<QMenu>& popup) { return popup.isNull(); });
    bool modeTwoMet = false;
    const size_t count = m_arrRMenuOrder.size();
    for (size_t i = 0; i < count;) {
        const std::string& key = m_arrRMenuOrder[i];
        auto it = m_mapRMenu.find(key);
        if (it == m_mapRMenu.end() || (it->second->m_nMode != 2 && it->second->m_nMode != mode)) {
            ++i;
            continue;
        }
        const CZelRMenu& entry = *it->second;
        // Entries for every mode follow the mode's own entries after one separator.
        if (entry.m_nMode == 2 && !modeTwoMet) {
            modeTwoMet = true;
            if (i > 0) menu->addSeparator();
        }
        if (key.starts_with('+')) {
            auto* popup = new QMenu(zel::ToQString(entry.m_strText), menu);
            m_arrPopupMenu.emplace_back(popup);
            for (++i; i < count && m_arrRMenuOrder[i].starts_with('-'); ++i) {
                const std::string& member = m_arrRMenuOrder[i];
                auto found = m_mapRMenu.find(member);
                if (member == "-SEPARATOR")
                    popup->addSeparator();
                else if (found != m_mapRMenu.end())
                    AddMenuItem(popup, *found->second, m_nRMenuBase);
            }
            menu->addMenu(popup);
            continue;
        }
        if (IsSeparator(key))
            menu->addSeparator();
        else
            AddMenuItem(menu, entry, m_nRMenuBase);
        ++i;
    }
}

void CZelControl::ExecuteRMenu(int, const CPoint&) {}

// ---- binding, identity and the operations controls override ----

std::string CZelControl::GetControlName() const {
    return m_strName;
}
std::string CZelControl::GetControlClass() const {
    return m_strClassName;
}

void NoteControlFault(IZelForm* form, const std::string& message) {
    if (form)
        form->NoteControlFault(message);
    else
        CPrompt::Show(message);
}

// A windowless control needs no window: it draws into its parent when the form paints.
// A windowed control that reaches here has no creation of its own.
bool CZelControl::CreateControl(int id, QWidget*) {
    if (IsWindowless()) {
        m_nCtrlID = id;
        return true;
    }
    CPrompt::Show(m_strClassName + ": Can not Create control");
    return false;
}

void CZelControl::InitControl(const CXMLNode&) {
    CPrompt::Show(m_strClassName + "You must redefine InitControl Function");
}

void CZelControl::ReadDefaultValue(const CXMLNode&) {
    CPrompt::Show(m_strClassName + "You must redefine ReadDefaultValue Function");
}

// A windowless control that binds nothing (frame, group box, line) has nothing to refresh.
void CZelControl::Update() {
    if (!IsWindowless()) CPrompt::Show(m_strClassName + "You must redefine Update Function");
}

void CZelControl::SetScript(IZelScript* script) {
    m_pScript = script;
}
IZelScript* CZelControl::GetScript() const {
    return m_pScript;
}
void CZelControl::SetForm(IZelForm* form) {
    m_pForm = form;
}
IZelForm* CZelControl::GetForm() const {
    return m_pForm;
}

void CZelControl::AfterOpen() {}
void CZelControl::UpdateFormVar() {}
void CZelControl::RealTimeUpdate(const std::string&) {
    RealTimeUpdate();
}
void CZelControl::RealTimeUpdate() {}
bool CZelControl::IsWindowless() const {
    return true;
}
void CZelControl::OnDraw(QPainter*) {}
void CZelControl::LockControl(bool) {}
CRectTracker* CZelControl::getTracker() {
    return &m_tracker;
}
bool CZelControl::isSelected() const {
    return m_bSelected != 0;
}
void CZelControl::setSelected(bool selected) {
    m_bSelected = selected ? 1 : 0;
}
void CZelControl::DeleteFormVar(const std::string&) {}
void CZelControl::SetDropData(CDndData&) {}
void CZelControl::SetDropDataEx(CDndData&) {}
void CZelControl::SetDropDataFromPropDlg(const std::string&, const CPoint&) {}
void CZelControl::SetArgs(const std::vector<std::string>&) {}
IZelForm* CZelControl::GetControlsForm() {
    return nullptr;
}
IZelForm* CZelControl::GetControlsFormAt(int) {
    return nullptr;
}
void CZelControl::GetFormTrList(std::vector<std::string>&) {}

std::string CZelControl::getName(const std::string&) const {
    return m_strName;
}
void CZelControl::setName(const std::string&, const std::string& value) {
    m_strName = value;
}
int CZelControl::getTabStop(const std::string&) const {
    return m_bTabStop;
}
void CZelControl::setTabStop(const std::string&, int tabStop) {
    m_bTabStop = tabStop;
}
int CZelControl::getTabOrder(const std::string&) const {
    return m_nTabOrder;
}
void CZelControl::setTabOrder(const std::string&, int tabOrder) {
    m_nTabOrder = tabOrder;
}
QWidget* CZelControl::GetHwnd() const {
    return m_pWnd.data();
}

void CZelControl::SetFocusObj() {
    if (!m_pWnd) return;
    m_pWnd->update();
    m_pWnd->setFocus();
    m_pWnd->window()->activateWindow();
}
