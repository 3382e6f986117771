#include "ZelCodeComboCtrl.h"

#include "ACListWnd.h"
#include "IZelForm.h"
#include "IZelFormVar.h"


#include <algorithm>

CDefaultMap& CZelCodeComboCtrl::ClassDefaults() {
    static CDefaultMap defaults;
    return defaults;
}

CZelCodeComboCtrl::CZelCodeComboCtrl() : CCodeInputCtrl(-1) {
    m_strClassName = "ZelCodeComboCtrl";
    using C = CZelCodeComboCtrl;
    CPropertyMap& map = m_mapProperty;
    AddProperty(map, PT_FORMVAR, "FORMVAR", &C::getFormVar, &C::setFormVar);
    AddProperty(map, PT_FORMVAR, "FORMVARMARKET", &C::getFormVarMarket, &C::setFormVarMarket);
    AddProperty(map, PT_FORMVAR, "FORMVARCODENAMEOUT", &C::getFormVarCodeNameOut, &C::setFormVarCodeNameOut);
    AddProperty(map, PT_INT, "MAXLEN", &C::getMaxLen, &C::setMaxLen);
    AddProperty(map, PT_CHOICE, "CODETYPE", &C::getCodeType, &C::setCodeType, AS_REDRAW, "HISTORY\nALL");
    AddProperty(map, PT_BOOL, "AUTOHISTORY", &C::getAutoHistory, &C::setAutoHistory);
    AddProperty(map, PT_INT, "ITEMHEIGHT", &C::getItemHeight, &C::setItemHeight, AS_RECREATE);
    AddProperty(map, PT_INT, "NAMESIZE", &C::getNameSize, &C::setNameSize, AS_RECREATE);
    AddProperty(map, PT_STRING, "PREFIX", &C::getPrefix, &C::setPrefix, AS_REDRAW);
    AddProperty(map, PT_STRING, "CODEPART1", &C::getCodePart1, &C::setCodePart1);
    AddProperty(map, PT_STRING, "CODEPART2", &C::getCodePart2, &C::setCodePart2);
    AddProperty(map, PT_STRING, "CODEPART3", &C::getCodePart3, &C::setCodePart3);
    AddProperty(map, PT_METHOD, "SETTOP", nullptr, &C::SetTopCode, AS_NONE, "setTop(strCode)");
    AddProperty(map, PT_METHOD, "RELOADCODE", nullptr, &C::ReloadCode);
    SetDefaultValue(ClassDefaults());
}

CZelCodeComboCtrl::~CZelCodeComboCtrl() {
    m_pACList.reset();
    // The box calls back into this control: it goes while the control is still whole.
    delete m_pBox.data();
    delete m_pNameText.data();
    delete m_pFindButton.data();
    delete m_pGroupButton.data();
}

void CZelCodeComboCtrl::InitControl(const CXMLNode& node) {
    LoadDefaultValue(node, ClassDefaults());
}

// ---- windows ----

bool CZelCodeComboCtrl::CreateControl(int id, QWidget* parent) {
    CCodeBox* box = AttachBox(id, parent);
    box->SetRowHeight(ScaledItemHeight());
    CreateButtons(parent);
    Layout();
    LoadCodeLists();
    CreateAutoCompleteList();
    FillDropList();
    // A re-created input keeps its selection.
    if (!m_strCurCode.empty()) {
        const int row =
            box->FindStringExact(m_strCurCode.substr(std::min(m_strPrefix.size(), m_strCurCode.size())));
        if (row >= 0)
            box->SetCurSel(row);
        else
            box->SetTextPlain(m_strCurCode);
        ShowName();
    }
    return true;
}

void CZelCodeComboCtrl::CreateButtons(QWidget* parent) {
    // The buttons outlive a re-creation so that the list choice and a running rotation stay.
    if (!m_pGroupButton) m_pGroupButton = new CGroupButton(parent);
    if (!m_pFindButton) m_pFindButton = new CCodeFindButton(parent);
    if (!m_pNameText) m_pNameText = new CCodeNameText(parent);
    const QFont* font = m_font.toCFont();
    for (QWidget* window : std::initializer_list<QWidget*>{m_pGroupButton, m_pFindButton, m_pNameText}) {
        if (window->parentWidget() != parent) window->setParent(parent);
        if (font) window->setFont(*font);
        window->setVisible(m_pBox && m_pBox->isVisibleTo(parent));
    }
    m_pGroupButton->SetOwner(this);
    m_pFindButton->SetOwner(this);
    m_pNameText->SetOwner(this);
}

void CZelCodeComboCtrl::Layout() {
    if (!m_pBox) return;
    const CRect rect = m_rect;
    const int h = ScaledItemHeight();
    const int w = ThumbWidth();
    int right = rect.right;
    const int nameWidth = static_cast<int>(m_nNameSize * m_dXScale);
    if (m_pNameText) m_pNameText->setGeometry(right - nameWidth, rect.top, nameWidth, h);
    right -= nameWidth;
    if (m_pFindButton) m_pFindButton->setGeometry(right - w, rect.top, w, h);
    right -= w;
    if (m_pGroupButton) m_pGroupButton->setGeometry(right - w, rect.top, w, h);
    right -= w;
    m_pBox->setGeometry(rect.left, rect.top, std::max(0, right - rect.left), rect.Height());
}

void CZelCodeComboCtrl::CreateAutoCompleteList() {
    CCodeInputCtrl::CreateAutoCompleteList(&m_arrFullCodes, &m_arrFullNames);
}

std::vector<QWidget*> CZelCodeComboCtrl::Windows() const {
    std::vector<QWidget*> windows;
    for (QWidget* window :
         std::initializer_list<QWidget*>{m_pBox, m_pGroupButton, m_pFindButton, m_pNameText})
        if (window) windows.push_back(window);
    return windows;
}

void CZelCodeComboCtrl::setShow(const std::string&, int show) {
    m_bShow = show;
    const bool visible = show && CheckLayer();
    for (QWidget* window : Windows())
        window->setVisible(visible);
}

void CZelCodeComboCtrl::LockControl(bool lock) {
    if (m_pBox) m_pBox->setEnabled(!lock && m_bEnable);
}

void CZelCodeComboCtrl::DeleteFormVar(const std::string& formVarName) {
    CCodeInputCtrl::DeleteFormVar(formVarName);
    if (m_pFormVarCodeNameOut && m_pFormVarCodeNameOut->GetFullName() == formVarName)
        m_pFormVarCodeNameOut = nullptr;
}

void CZelCodeComboCtrl::SetDropData(CDndData& data) {
    if (!m_pBox || !m_pBox->isEnabled()) return;
    std::string code = data.m_strData2;
    if (!m_strPrefix.empty()) code.erase(0, std::min(m_strPrefix.size(), code.size()));
    if (code != m_pBox->Text()) m_pBox->SetText(code);
}

std::string CZelCodeComboCtrl::DrawListItem(int data) const {
    if (data < 0 || static_cast<size_t>(data) >= m_arrDropCodes.size() ||
        static_cast<size_t>(data) >= m_arrDropNames.size())
        return {};
    char text[512];
    std::snprintf(text, sizeof text, "%-15s(%s)", m_arrDropNames[static_cast<size_t>(data)].c_str(),
                  m_arrDropCodes[static_cast<size_t>(data)].c_str());
    return text;
}

// ---- properties ----

int CZelCodeComboCtrl::getNameSize(const std::string&) const {
    return m_nNameSize;
}
void CZelCodeComboCtrl::setNameSize(const std::string&, int size) {
    m_nNameSize = size;
}
int CZelCodeComboCtrl::getCodeType(const std::string&) const {
    return m_nCodeType;
}
void CZelCodeComboCtrl::setCodeType(const std::string&, int type) {
    m_nCodeType = type;
}
int CZelCodeComboCtrl::getAutoHistory(const std::string&) const {
    return m_bAutoHistory;
}
void CZelCodeComboCtrl::setAutoHistory(const std::string&, int on) {
    m_bAutoHistory = on;
}
std::string CZelCodeComboCtrl::getFormVarCodeNameOut(const std::string&) const {
    return m_pFormVarCodeNameOut ? m_pFormVarCodeNameOut->GetFullName() : std::string();
}
void CZelCodeComboCtrl::setFormVarCodeNameOut(const std::string&, const std::string& formVar) {
    m_pFormVarCodeNameOut = m_pForm ? m_pForm->GetFormVar(formVar.c_str()) : nullptr;
}
std::string CZelCodeComboCtrl::getPrefix(const std::string&) const {
    return m_strPrefix;
}
void CZelCodeComboCtrl::setPrefix(const std::string&, const std::string& prefix) {
    m_strPrefix = prefix;
}
std::string CZelCodeComboCtrl::getCodePart1(const std::string&) const {
    return m_strCodePart[0];
}
void CZelCodeComboCtrl::setCodePart1(const std::string&, const std::string& market) {
    m_strCodePart[0] = market;
}
std::string CZelCodeComboCtrl::getCodePart2(const std::string&) const {
    return m_strCodePart[1];
}
void CZelCodeComboCtrl::setCodePart2(const std::string&, const std::string& market) {
    m_strCodePart[1] = market;
}
std::string CZelCodeComboCtrl::getCodePart3(const std::string&) const {
    return m_strCodePart[2];
}
void CZelCodeComboCtrl::setCodePart3(const std::string&, const std::string& market) {
    m_strCodePart[2] = market;
}

const std::string& CZelCodeComboCtrl::CodePart(int n) const {
    static const std::string kNone;
    return n >= 1 && n <= 3 ? m_strCodePart[n - 1] : kNone;
}

bool CZelCodeComboCtrl::DragMayStart(const QPoint& moved) {
    return moved.x() * moved.x() + moved.y() * moved.y() > 16;
}
