#include "ZelDynTabFormCtrl.h"

#include "IZelForm.h"
#include "IZelMainFrame.h"
#include "ZelCommon/script/HandleRegistry.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCtrls/CtrlCommon.h"
#include "ZelCtrls/CtrlFactories.h"
#include "ZelFormWnd.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The CLONE entries: split at "^" when there is one, else the whole text.
std::vector<std::string> CloneEntries(const std::string& clone) {
    std::vector<std::string> entries;
    if (clone.find('^') == std::string::npos) {
        if (!clone.empty()) entries.push_back(clone);
    } else {
        CtrlCommon::StrSplit(entries, clone, "^");
    }
    return entries;
}

} // namespace

CWndAndInf::CWndAndInf(std::string groupName, std::string formCode)
    : m_strGroupName(std::move(groupName)), m_strFormCode(std::move(formCode)) {}

CWndAndInf::~CWndAndInf() {
    delete m_pWnd.data();
}

CDefaultMap& CZelDynTabFormCtrl::ClassDefaults() {
    static CDefaultMap defaults;
    return defaults;
}

CZelDynTabFormCtrl::CZelDynTabFormCtrl() {
    m_clrBorder = CFormColor(0L, 0);
    m_strClassName = "ZelDynTabFormCtrl";
    CPropertyMap& map = m_mapProperty;
    using C = CZelDynTabFormCtrl;
    AddFrameProperties(map);
    AddProperty(map, PT_COLOR, "BACKGROUNDCOLOR", &C::getBackgroundColor, &C::setBackgroundColor, AS_REDRAW);
    AddProperty(map, PT_INT, "CURSEL", &C::getCurSel, &C::setCurSel, AS_REDRAW);
    AddProperty(map, PT_STRING, "CURSELNAME", &C::getCurSelName, &C::setCurSelName, AS_REDRAW);
    AddProperty(map, PT_INT, "CHILDFORM", &C::getChildForm, &C::setChildForm);
    AddProperty(map, PT_STRING, "CLONE", &C::getClone, &C::setClone);
    AddProperty(map, PT_INT, "CLONENUM", &C::getCloneNum, &C::setCloneNum);
    AddProperty(map, PT_STRING, "ISTABITEM", &C::getIsTabItem, &C::setIsTabItem);
    AddProperty(map, PT_METHOD, "ADDCLONE", nullptr, &C::AddCloneMethod, AS_NONE, "addClone()");
    AddProperty(map, PT_METHOD, "DELCLONE", nullptr, &C::DelCloneMethod, AS_NONE, "delClone()");
    AddProperty(map, PT_METHOD, "CHANGEGRP", nullptr, &C::ChgGrpNameMethod, AS_NONE, "chgGrpName()");
    AddProperty(map, PT_METHOD, "SELECTGRP", nullptr, &C::SelectThisGrpMethod, AS_REDRAW, "SelectThisGrp(sGrp)");
    AddProperty(map, PT_METHOD, "CLEARALLTAB", nullptr, &C::ClearAllTabMethod, AS_REDRAW, "ClearAllTab()");
    AddEvent(m_mapEvent, "TABCHANGED", "", "(Idx,GrpName)");
    SetDefaultValue(ClassDefaults());
    m_tab.SetSelChangeHandler([this](int index) { OnTabSelected(index); });
}

CZelDynTabFormCtrl::~CZelDynTabFormCtrl() {
    while (!m_arrTabs.empty()) {
        RemoveTab(0);
        m_arrNames.erase(m_arrNames.begin());
    }
    delete m_pWnd.data();
}

void CZelDynTabFormCtrl::InitControl(const CXMLNode& node) {
    LoadDefaultValue(node, ClassDefaults());
}

// ---- window ----

bool CZelDynTabFormCtrl::CreateControl(int id, QWidget* parent) {
    // A window made again starts from CLONE alone: the tabs of the earlier window go first.
    while (!m_arrTabs.empty()) {
        RemoveTab(0);
        m_arrNames.erase(m_arrNames.begin());
    }
    m_nCurTab = -1;
    if (!AttachContainerWindow(id, parent, false)) return false;
    CreateTabStrip();
    const std::string first = GetFirstCloneForm();
    if (m_strClone.find('^') == std::string::npos) {
        if (first.empty()) return true;
        for (int i = 0; i < m_nCloneNum; ++i)
            addClone(first);
    } else {
        for (const std::string& entry : CloneEntries(m_strClone)) {
            std::vector<std::string> parts;
            CtrlCommon::StrSplit(parts, entry, ",");
            if (parts.empty()) continue;
            const std::string name = addClone(parts[0]);
            if (parts.size() > 1) chgGrpName(name + "," + parts[1]);
        }
    }
    m_nCurTab = 0;
    m_tab.setCurSel("CURSEL", 0);
    ShowTab(0);
    return true;
}

void CZelDynTabFormCtrl::CreateTabStrip() {
    CreateStrip();
    if (!m_bTabCtrl) {
        m_tab.setRect("RECT", CRect{0, 0, 0, 0});
        return;
    }
    SyncLabels();
    ReposWindow();
}

void CZelDynTabFormCtrl::SyncLabels() {
    m_tab.SetLabels(m_arrNames);
}

std::string CZelDynTabFormCtrl::GetFirstCloneForm() const {
    if (m_strClone.find('^') == std::string::npos) return m_strClone;
    const std::vector<std::string> entries = CloneEntries(m_strClone);
    if (entries.empty()) return {};
    return entries.front().substr(0, entries.front().find(','));
}

int CZelDynTabFormCtrl::FindTabByName(const std::string& name) const {
    auto it = std::find(m_arrNames.begin(), m_arrNames.end(), name);
    return it == m_arrNames.end() ? -1 : static_cast<int>(it - m_arrNames.begin());
}

CWndAndInf* CZelDynTabFormCtrl::CurrentTab() const {
    if (m_nCurTab < 0 || m_nCurTab >= static_cast<int>(m_arrTabs.size())) return nullptr;
    return m_arrTabs[static_cast<size_t>(m_nCurTab)].get();
}

// ---- tabs ----

std::string CZelDynTabFormCtrl::addClone(std::string code) {
    if (code.empty()) code = GetFirstCloneForm();
    if (code.empty()) return {};
    // The first number that no tab is named.
    std::string name;
    for (int n = 1; name.empty(); ++n)
        if (FindTabByName(std::to_string(n)) < 0) name = std::to_string(n);
    m_arrNames.push_back(name);
    m_arrTabs.push_back(std::make_unique<CWndAndInf>(name, Trimmed(code)));
    SyncLabels();
    if (m_pWnd) m_pWnd->update();
    return name;
}

void CZelDynTabFormCtrl::delClone(const std::string& indexText) {
    int index = static_cast<int>(std::atoi(indexText.c_str()));
    if (index < 0 || index >= static_cast<int>(m_arrNames.size())) return;
    const std::string name = m_arrNames[static_cast<size_t>(index)];
    if (name.empty() || name == "1") return;
    RemoveTab(index);
    m_arrNames.erase(m_arrNames.begin() + index);
    SyncLabels();
    if (index >= static_cast<int>(m_arrTabs.size())) {
        m_nCurTab = 0;
        m_tab.setCurSel("CURSEL", 0);
        index = 0;
    } else {
        SelectTab(index);
    }
    ShowTab(index);
    if (m_pWnd) m_pWnd->update();
}

void CZelDynTabFormCtrl::chgGrpName(const std::string& names) {
    std::vector<std::string> parts;
    CtrlCommon::StrSplit(parts, names, ",");
    if (parts.size() < 2) return;
    const std::string& from = parts[0];
    const std::string& to = parts[1];
    const int index = FindTabByName(from);
    if (from.empty() || to.empty() || FindTabByName(to) >= 0 || index < 0) return;
    m_arrNames[static_cast<size_t>(index)] = to;
    SyncLabels();
}

void CZelDynTabFormCtrl::SelectThisGrp(const std::string& group) {
    const int index = FindTabByName(group);
    if (index >= 0) {
        m_nCurTab = index; // the after-set redraw selects and shows it
        return;
    }
    // A group not open yet: a tab of each clone screen, under the entry's group or this one.
    for (const std::string& entry : CloneEntries(m_strClone)) {
        std::vector<std::string> parts;
        CtrlCommon::StrSplit(parts, entry, ",");
        if (parts.empty()) continue;
        const std::string name = addClone(parts[0]);
        chgGrpName(name + "," + (parts.size() > 1 ? parts[1] : group));
    }
}

void CZelDynTabFormCtrl::ClearAllTab() {
    for (int i = static_cast<int>(m_arrTabs.size()) - 1; i >= 1; --i) {
        RemoveTab(i);
        m_arrNames.erase(m_arrNames.begin() + i);
    }
    SyncLabels();
    m_nCurTab = 0;
    m_tab.setCurSel("CURSEL", 0);
    ShowTab(0);
    if (m_pWnd) m_pWnd->update();
}

void CZelDynTabFormCtrl::SelectTab(int index) {
    if (index < 0) {
        CPrompt::Show("no matched grp name....");
        return;
    }
    m_nCurTab = index;
    m_tab.setCurSel("CURSEL", index);
}

void CZelDynTabFormCtrl::ShowTab(int index) {
    // Screens live in the control's window: a script's call before it exists loads nothing.
    if (!m_pWnd) return;
    for (int i = 0; i < static_cast<int>(m_arrTabs.size()); ++i) {
        CWndAndInf& tab = *m_arrTabs[static_cast<size_t>(i)];
        if (i == index) {
            if (!tab.m_bLoaded) {
                tab.m_bLoaded = 1;
                // A failed load gives everything back, so that the next show starts clean.
                if (!LoadTabForm(tab.m_strFormCode, i)) ReleaseTab(tab);
            }
            if (tab.m_pWnd) tab.m_pWnd->show();
        } else if (tab.m_bLoaded && tab.m_pWnd) {
            tab.m_pWnd->hide();
        }
    }
    ReposWindow();
}

int CZelDynTabFormCtrl::LoadTabForm(const std::string& code, int index) {
    if (code.empty()) return 0;
    CreateTabWindow(index);
    CWndAndInf& tab = *m_arrTabs[static_cast<size_t>(index)];
    IZelMainFrame* frame = MainFrame();
    if (!tab.m_screen.form) {
        CPrompt::Show("form does not exist!!");
        return 0;
    }
    return embed::OpenScreen(*tab.m_screen.form, embed::MenuNode(frame, code), code, *tab.m_pWnd, m_dXScale,
                             m_dYScale, m_pForm);
}

void CZelDynTabFormCtrl::CreateTabWindow(int index) {
    IZelMainFrame* frame = MainFrame();
    if (!frame) {
        CPrompt::Show("ZelMain is not created");
        return;
    }
    QRect rect = InnerRect();
    if (m_bTabCtrl) rect.setTop(rect.top() + m_tab.GetStripHeight() - 1);
    CWndAndInf& tab = *m_arrTabs[static_cast<size_t>(index)];
    delete tab.m_pWnd.data();
    tab.m_pWnd = new CZelFormWnd(m_pWnd);
    tab.m_pWnd->setGeometry(rect);
    tab.m_pWnd->hide();
    tab.m_screen = embed::MakeScreen(*frame, *this, *tab.m_pWnd);
}

void CZelDynTabFormCtrl::ReleaseTab(CWndAndInf& tab) {
    IZelMainFrame* frame = MainFrame();
    embed::ReleaseScreen(frame, tab.m_screen, tab.m_pWnd, false);
    tab.m_bLoaded = 0;
}

void CZelDynTabFormCtrl::RemoveTab(int index) {
    ReleaseTab(*m_arrTabs[static_cast<size_t>(index)]);
    m_arrTabs.erase(m_arrTabs.begin() + index);
}

void CZelDynTabFormCtrl::OnTabSelected(int index) {
    m_nCurTab = index;
    ShowTab(m_nCurTab);
    const std::string name =
        index >= 0 && index < static_cast<int>(m_arrNames.size()) ? m_arrNames[static_cast<size_t>(index)] : "";
    FireEvent("TABCHANGED", std::to_string(index) + "," + name);
}

// ---- drawing, layout and relays ----

void CZelDynTabFormCtrl::Update() {
    m_tab.Update();
    if (m_pWnd) m_pWnd->update();
}

void CZelDynTabFormCtrl::Redraw() {
    if (!m_tab.GetHwnd() || m_nCurTab < 0) return;
    SelectTab(m_nCurTab);
    ShowTab(m_nCurTab);
    if (CWndAndInf* tab = CurrentTab(); tab && tab->m_bLoaded && tab->m_pWnd) tab->m_pWnd->update();
}

void CZelDynTabFormCtrl::ReposWindow() {
    CZelControl::ReposWindow();
    if (!m_pWnd) return;
    QRect rect = InnerRect();
    if (m_bTabCtrl) {
        const int strip = m_tab.GetStripHeight() - 1;
        m_tab.setRect("RECT", CRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + strip});
        rect.setTop(rect.top() + strip);
    }
    for (const std::unique_ptr<CWndAndInf>& tab : m_arrTabs)
        if (tab->m_pWnd) tab->m_pWnd->setGeometry(rect);
}

void CZelDynTabFormCtrl::FontOffsetChange(int offset) {
    CZelControl::FontOffsetChange(offset);
    if (CWndAndInf* tab = CurrentTab(); tab && tab->m_bLoaded && tab->m_screen.form)
        embed::FollowFontOffset(*tab->m_screen.form, offset);
}

void CZelDynTabFormCtrl::SetDropData(CDndData& data) {
    if (CWndAndInf* tab = CurrentTab(); tab && tab->m_pWnd) embed::RelayDrop(data, m_strDropCode, *tab->m_pWnd);
}

void CZelDynTabFormCtrl::SetArgs(const std::vector<std::string>& args) {
    IZelForm* screen = GetControlsForm();
    if (!screen) return;
    screen->SetFormArg(args);
    screen->RunOnLoad();
}

IZelForm* CZelDynTabFormCtrl::GetControlsForm() {
    CWndAndInf* tab = CurrentTab();
    return tab && tab->m_bLoaded ? tab->m_screen.form : nullptr;
}

IZelForm* CZelDynTabFormCtrl::GetControlsFormAt(int index) {
    if (index < 0 || index >= static_cast<int>(m_arrTabs.size())) return nullptr;
    const CWndAndInf& tab = *m_arrTabs[static_cast<size_t>(index)];
    return tab.m_bLoaded ? tab.m_screen.form : nullptr;
}

void CZelDynTabFormCtrl::Paint(QPainter& painter) {
    if (!m_pWnd) return;
    const QRect client = m_pWnd->rect();
    if (m_arrTabs.empty()) {
        painter.fillRect(client, Qt::black);
        return;
    }
    embed::DrawBorder(painter, client, m_nBorderType, m_nBorderWidth, m_clrBorder.GetRGBColor());
}

// ---- properties ----

bool CZelDynTabFormCtrl::ExecProp(std::string name, const std::string& argument) {
    bool result = false;
    if (RouteToScreen(name, [&](IZelControl& c, const std::string& p) { return c.ExecProp(p, argument); }, result))
        return result;
    return CZelControl::ExecProp(std::move(name), argument);
}

void CZelDynTabFormCtrl::AddCloneMethod(const std::string&, const std::string& code) {
    addClone(code);
}
void CZelDynTabFormCtrl::DelCloneMethod(const std::string&, const std::string& index) {
    delClone(index);
}
void CZelDynTabFormCtrl::ChgGrpNameMethod(const std::string&, const std::string& names) {
    chgGrpName(names);
}
void CZelDynTabFormCtrl::SelectThisGrpMethod(const std::string&, const std::string& group) {
    SelectThisGrp(group);
}
void CZelDynTabFormCtrl::ClearAllTabMethod(const std::string&, const std::string&) {
    ClearAllTab();
}

int CZelDynTabFormCtrl::getCurSel(const std::string&) const {
    return m_nCurTab;
}
void CZelDynTabFormCtrl::setCurSel(const std::string&, int index) {
    if (index >= 0 && index < static_cast<int>(m_arrTabs.size())) m_nCurTab = index;
}
std::string CZelDynTabFormCtrl::getCurSelName(const std::string&) const {
    if (m_nCurTab < 0 || m_nCurTab >= static_cast<int>(m_arrNames.size())) return {};
    return m_arrNames[static_cast<size_t>(m_nCurTab)];
}
void CZelDynTabFormCtrl::setCurSelName(const std::string&, const std::string& value) {
    chgGrpName(getCurSelName("CURSELNAME") + "," + value);
}
CFormColor CZelDynTabFormCtrl::getBackgroundColor(const std::string&) const {
    return m_clrBackground;
}
void CZelDynTabFormCtrl::setBackgroundColor(const std::string&, const CFormColor& colour) {
    m_clrBackground = colour;
}
int CZelDynTabFormCtrl::getChildForm(const std::string&) const {
    CWndAndInf* tab = CurrentTab();
    return tab && tab->m_bLoaded ? static_cast<int>(CHandleRegistry::Instance().HandleOf(tab->m_screen.form)) : 0;
}
void CZelDynTabFormCtrl::setChildForm(const std::string&, int) {}
std::string CZelDynTabFormCtrl::getClone(const std::string&) const {
    return m_strClone;
}
void CZelDynTabFormCtrl::setClone(const std::string&, const std::string& value) {
    m_strClone = value;
}
int CZelDynTabFormCtrl::getCloneNum(const std::string&) const {
    return m_nCloneNum;
}
void CZelDynTabFormCtrl::setCloneNum(const std::string&, int count) {
    m_nCloneNum = count;
}
std::string CZelDynTabFormCtrl::getIsTabItem(const std::string&) const {
    return std::to_string(m_nTabIndexQuery);
}
void CZelDynTabFormCtrl::setIsTabItem(const std::string&, const std::string& value) {
    m_nTabIndexQuery = FindTabByName(value);
}

ZEL_CTRLS_FACTORY(ZelDynTabFormCtrl, CZelDynTabFormCtrl)
