#include "ZelFormCtrl.h"

#include "IZelForm.h"
#include "IZelMainFrame.h"
#include "IZelMenu.h"
#include "ZelCommon/script/HandleRegistry.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/paint/QtColor.h"
#include "ZelCtrls/CtrlCommon.h"
#include "ZelCtrls/CtrlFactories.h"
#include "ZelCtrls/base/ControlFault.h"
#include "ZelFormWnd.h"

#include <QPainter>

#include <cstdlib>
#include <utility>

CDefaultMap& CZelFormCtrl::ClassDefaults() {
    static CDefaultMap defaults;
    return defaults;
}

CZelFormCtrl::CZelFormCtrl() {
    m_strClassName = "ZelFormCtrl";
    CPropertyMap& map = m_mapProperty;
    using C = CZelFormCtrl;
    AddFrameProperties(map);
    AddProperty(map, PT_INT, "CURSEL", &C::getCurSel, &C::setCurSel, AS_REDRAW);
    AddProperty(map, PT_STRING, "FORMTRLIST", &C::getFormTrList, &C::setFormTrList, AS_REDRAW);
    AddProperty(map, PT_DATASET, "FORMSET", &C::getFormSet, &C::setFormSet, AS_RECREATE);
    AddProperty(map, PT_INT, "CHILDFORM", &C::getChildForm, &C::setChildForm);
    SetDefaultValue(ClassDefaults());
    m_tab.SetSelChangeHandler([this](int index) { OnTabChange(index); });
}

CZelFormCtrl::~CZelFormCtrl() {
    CloseChildForm();
    delete m_pWnd.data();
}

void CZelFormCtrl::InitControl(const CXMLNode& node) {
    LoadDefaultValue(node, ClassDefaults());
}

CZelFormWnd* CZelFormCtrl::GetScreenHost() const {
    return m_pHost.data();
}

// ---- window ----

bool CZelFormCtrl::CreateControl(int id, QWidget* parent) {
    if (m_screen.form || m_screen.script) CloseChildForm();
    m_strCurrentCode.clear();
    if (!AttachContainerWindow(id, parent, true)) return false;
    BuildTabs();
    OpenChildForm();
    return true;
}

void CZelFormCtrl::BuildTabs() {
    CreateStrip();
    if (!m_bTabCtrl) {
        m_tab.setRect("RECT", CRect{0, 0, 0, 0});
        return;
    }
    const QRect inner = InnerRect();
    m_tab.setRect("RECT", CRect{inner.left(), inner.top(), inner.left() + inner.width(),
                                inner.top() + m_tab.GetStripHeight()});
    IZelMainFrame* frame = MainFrame();
    std::vector<std::string> labels;
    for (const CFormItem& item : m_arrItems) {
        if (ZelMenu* node = embed::MenuNode(frame, item.m_strCode))
            labels.push_back(node->m_strName);
        else
            NoteControlFault(m_pForm, "There's no menu item for TR:" + item.m_strCode);
    }
    m_tab.SetLabels(std::move(labels));
    m_tab.setCurSel("CURSEL", m_nCurSel);
}

int CZelFormCtrl::OpenChildForm() {
    m_strCurrentCode.clear();
    if (m_nCurSel < 0 || m_nCurSel >= static_cast<int>(m_arrItems.size())) return 0;
    m_strCurrentCode = m_arrItems[static_cast<size_t>(m_nCurSel)].m_strCode;
    if (m_strCurrentCode.empty()) return 0;
    IZelMainFrame* frame = MainFrame();
    if (!frame) {
        CPrompt::Show("ZelMain is not created");
        return 0;
    }
    QRect rect = InnerRect();
    if (m_bTabCtrl) rect.setTop(rect.top() + m_tab.GetStripHeight());
    delete m_pHost.data();
    m_pHost = new CZelFormWnd(m_pWnd);
    m_pHost->setGeometry(rect);
    m_pHost->hide();
    m_screen = embed::MakeScreen(*frame, *this, *m_pHost);
    int result = 0;
    if (m_screen.form) {
        if (m_pendingArgs) m_screen.form->SetFormArg(*m_pendingArgs);
        result = embed::OpenScreen(*m_screen.form, embed::MenuNode(frame, m_strCurrentCode), m_strCurrentCode,
                                   *m_pHost, m_dXScale, m_dYScale, m_pForm);
    }
    m_pHost->show();
    m_pendingArgs.reset();
    return result;
}

void CZelFormCtrl::CloseChildForm() {
    IZelMainFrame* frame = MainFrame();
    embed::ReleaseScreen(frame, m_screen, m_pHost, true);
}

void CZelFormCtrl::OnTabChange(int index) {
    if (m_screen.form || m_screen.script) CloseChildForm();
    m_strCurrentCode.clear();
    m_nCurSel = index;
    OpenChildForm();
}

void CZelFormCtrl::Update() {
    if (m_pWnd) m_pWnd->update();
}

void CZelFormCtrl::Redraw() {
    if (!m_tab.GetHwnd()) return;
    if (m_tab.getCurSel("CURSEL") == m_nCurSel) {
        // The same screen again: a refresh, as a script asks for it, with the arguments given
        // since.
        if (m_screen.form) {
            if (m_pendingArgs) m_screen.form->SetFormArg(*m_pendingArgs);
            m_screen.form->RunOnLoad();
        }
        m_pendingArgs.reset();
    } else {
        m_tab.setCurSel("CURSEL", m_nCurSel);
        if (m_screen.form || m_screen.script) CloseChildForm();
        OpenChildForm();
    }
    if (m_pWnd) m_pWnd->update();
}

void CZelFormCtrl::ReposWindow() {
    CZelControl::ReposWindow();
    if (!m_pWnd) return;
    QRect rect = InnerRect();
    if (m_bTabCtrl) {
        const int strip = m_tab.GetStripHeight();
        m_tab.setRect("RECT", CRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + strip});
        rect.setTop(rect.top() + strip);
    }
    if (m_pHost) m_pHost->setGeometry(rect);
}

void CZelFormCtrl::FontOffsetChange(int offset) {
    CZelControl::FontOffsetChange(offset);
    if (m_screen.form) embed::FollowFontOffset(*m_screen.form, offset);
}

void CZelFormCtrl::SetDropData(CDndData& data) {
    if (m_pHost) embed::RelayDrop(data, m_strDropCode, *m_pHost);
}

void CZelFormCtrl::SetArgs(const std::vector<std::string>& args) {
    m_pendingArgs = args;
}

void CZelFormCtrl::GetFormTrList(std::vector<std::string>& codes) {
    for (const CFormItem& item : m_arrItems)
        codes.push_back(item.m_strCode);
}

void CZelFormCtrl::Paint(QPainter& painter) {
    const QRect client = m_pWnd ? m_pWnd->rect() : QRect();
    const COLORREF back =
        m_screen.form ? embed::ScreenBackColor(*m_screen.form) : CFormColor(1L).GetRGBColor();
    painter.fillRect(client, zel::ToQColor(back));
    embed::DrawBorder(painter, client, m_nBorderType, m_nBorderWidth, m_clrBorder.GetRGBColor());
}

// ---- properties ----

bool CZelFormCtrl::ExecProp(std::string name, const std::string& argument) {
    bool result = false;
    if (RouteToScreen(name, [&](IZelControl& c, const std::string& p) { return c.ExecProp(p, argument); }, result))
        return result;
    // The control has no methods of its own: a call sets the property.
    return CZelControl::SetPropA(std::move(name), argument);
}

std::string CZelFormCtrl::getFormTrList(const std::string&) const {
    std::vector<std::string> parts;
    for (const CFormItem& item : m_arrItems)
        parts.push_back(std::to_string(item.m_nID) + "," + item.m_strCode);
    return CtrlCommon::StrJoin(parts, "^");
}

void CZelFormCtrl::setFormTrList(const std::string&, const std::string& value) {
    std::vector<std::string> parts;
    CtrlCommon::StrSplit(parts, value, "^");
    m_arrItems.clear();
    const bool design = m_pForm && !m_pForm->IsRunMode();
    IZelMainFrame* frame = MainFrame();
    IZelMenu* menu = frame ? frame->GetMainMenu() : nullptr;
    for (const std::string& part : parts) {
        const size_t comma = part.find(',');
        CFormItem item;
        item.m_nID = comma == std::string::npos ? 0 : static_cast<int>(std::atol(part.substr(0, comma).c_str()));
        item.m_strCode = comma == std::string::npos ? part : part.substr(comma + 1);
        // At run time the list keeps only the screens the user may open.
        ZelMenu* node = design || !menu ? nullptr : menu->GetMenuItemByCode(item.m_strCode);
        if (design || (node && menu->IsItemAllowed(node))) m_arrItems.push_back(std::move(item));
    }
    m_bTrListRead = true;
    if (m_nPendingCurSel >= 0) setCurSel("CURSEL", std::exchange(m_nPendingCurSel, -1));
}

std::string CZelFormCtrl::getFormSet(const std::string&) const {
    return "FormTRListSet";
}
void CZelFormCtrl::setFormSet(const std::string&, const std::string&) {}

int CZelFormCtrl::getCurSel(const std::string&) const {
    return m_nCurSel;
}
void CZelFormCtrl::setCurSel(const std::string&, int index) {
    if (index >= 0 && index < static_cast<int>(m_arrItems.size()))
        m_nCurSel = index;
    else if (!m_bTrListRead)
        m_nPendingCurSel = index;
}

int CZelFormCtrl::getChildForm(const std::string&) const {
    return static_cast<int>(CHandleRegistry::Instance().HandleOf(m_screen.form));
}
void CZelFormCtrl::setChildForm(const std::string&, int) {}

ZEL_CTRLS_FACTORY(ZelFormCtrl, CZelFormCtrl)
