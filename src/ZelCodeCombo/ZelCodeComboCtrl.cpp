#include "ZelCodeComboCtrl.h"

#include "ACListWnd.h"
#include "CodeBox.h"
#include "CodeFindButton.h"
#include "CodeNameText.h"
#include "GroupButton.h"
#include "IZelForm.h"
#include "IZelFormVar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

namespace {

int ThumbWidth() {
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

QRect GeometryIn(QWidget* window, QWidget* formWindow) {
    const QPoint topLeft =
        formWindow ? formWindow->mapFromGlobal(window->mapToGlobal(QPoint(0, 0))) : window->pos();
    return QRect(topLeft, window->size());
}

} // namespace

CDefaultMap& CZelCodeComboCtrl::ClassDefaults() {
    static CDefaultMap defaults;
    return defaults;
}

CZelCodeComboCtrl::CZelCodeComboCtrl() {
    m_strClassName = "ZelCodeComboCtrl";
    m_dXScale = 1.0;
    m_dYScale = 1.0;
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
    AddEvent(m_mapEvent, "SELCHANGE", "", "(strCurrentIndex)");
    AddEvent(m_mapEvent, "ENTER", "", "()");
    SetDefaultValue(ClassDefaults());
}

CZelCodeComboCtrl::~CZelCodeComboCtrl() {
    m_pACList.reset();
    m_pDragImage.reset();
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
    auto* box = new CCodeBox(this);
    if (const QFont* font = m_font.toCFont()) box->setFont(*font);
    AttachWindow(box, id, parent);
    m_pBox = box;
    box->SetRowHeight(static_cast<int>(m_nItemHeight * m_dYScale));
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
    const int h = static_cast<int>(m_nItemHeight * m_dYScale);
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
    m_pACList = std::make_unique<CACListWnd>();
    if (!m_pBox) return;
    const QPoint corner = m_pBox->mapToGlobal(QPoint(0, 0));
    const int editHeight = m_pBox->Edit()->height();
    m_pACList->setGeometry(corner.x(), corner.y() + editHeight, 300, std::max(1, 400 - editHeight));
    m_pACList->Init(m_pBox);
    m_pACList->SetLists(&m_arrFullCodes, &m_arrFullNames);
    m_pACList->SetRowFont(m_font.toCFont());
}

void CZelCodeComboCtrl::Redraw() {
    for (QWidget* window :
         std::initializer_list<QWidget*>{m_pBox, m_pGroupButton, m_pFindButton, m_pNameText})
        if (window) window->update();
}

void CZelCodeComboCtrl::ChangeScale(double xScale, double yScale) {
    CZelControl::ChangeScale(xScale, yScale);
    if (m_pBox) m_pBox->SetRowHeight(static_cast<int>(m_nItemHeight * m_dYScale));
}

void CZelCodeComboCtrl::ReposWindow() {
    if (!m_pBox) {
        CZelControl::ReposWindow();
        return;
    }
    Layout();
    Redraw();
}

CRect CZelCodeComboCtrl::GetWndRect() const {
    if (!m_pBox) return CZelControl::GetWndRect();
    QWidget* formWindow = m_pForm ? m_pForm->GetFormWindow() : nullptr;
    QRect all;
    for (QWidget* window :
         std::initializer_list<QWidget*>{m_pBox, m_pGroupButton, m_pFindButton, m_pNameText})
        if (window) all |= GeometryIn(window, formWindow);
    return CRect{all.left(), all.top(), all.left() + all.width(), all.top() + all.height()};
}

void CZelCodeComboCtrl::setShow(const std::string&, int show) {
    m_bShow = show;
    const bool visible = show && CheckLayer();
    for (QWidget* window :
         std::initializer_list<QWidget*>{m_pBox, m_pGroupButton, m_pFindButton, m_pNameText})
        if (window) window->setVisible(visible);
}

void CZelCodeComboCtrl::LockControl(bool lock) {
    if (m_pBox) m_pBox->setEnabled(!lock && m_bEnable);
}

void CZelCodeComboCtrl::setFont(const std::string& name, const CFormFont& font) {
    CZelControl::setFont(name, font);
    const QFont* qfont = m_font.toCFont();
    if (!qfont) return;
    for (QWidget* window :
         std::initializer_list<QWidget*>{m_pBox, m_pGroupButton, m_pFindButton, m_pNameText})
        if (window) window->setFont(*qfont);
    if (m_pACList) m_pACList->SetRowFont(qfont);
}

void CZelCodeComboCtrl::DeleteFormVar(const std::string& formVarName) {
    for (IZelFormVar** var : {&m_pFormVar, &m_pFormVarMarket, &m_pFormVarCodeNameOut})
        if (*var && (*var)->GetFullName() == formVarName) *var = nullptr;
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
int CZelCodeComboCtrl::getItemHeight(const std::string&) const {
    return m_nItemHeight;
}
void CZelCodeComboCtrl::setItemHeight(const std::string&, int height) {
    m_nItemHeight = height;
}
int CZelCodeComboCtrl::getAutoHistory(const std::string&) const {
    return m_bAutoHistory;
}
void CZelCodeComboCtrl::setAutoHistory(const std::string&, int on) {
    m_bAutoHistory = on;
}
std::string CZelCodeComboCtrl::getFormVar(const std::string&) const {
    return m_pFormVar ? m_pFormVar->GetFullName() : std::string();
}
void CZelCodeComboCtrl::setFormVar(const std::string&, const std::string& formVar) {
    m_pFormVar = m_pForm ? m_pForm->GetFormVar(formVar.c_str()) : nullptr;
}
std::string CZelCodeComboCtrl::getFormVarMarket(const std::string&) const {
    return m_pFormVarMarket ? m_pFormVarMarket->GetFullName() : std::string();
}
void CZelCodeComboCtrl::setFormVarMarket(const std::string&, const std::string& formVar) {
    m_pFormVarMarket = m_pForm ? m_pForm->GetFormVar(formVar.c_str()) : nullptr;
}
std::string CZelCodeComboCtrl::getFormVarCodeNameOut(const std::string&) const {
    return m_pFormVarCodeNameOut ? m_pFormVarCodeNameOut->GetFullName() : std::string();
}
void CZelCodeComboCtrl::setFormVarCodeNameOut(const std::string&, const std::string& formVar) {
    m_pFormVarCodeNameOut = m_pForm ? m_pForm->GetFormVar(formVar.c_str()) : nullptr;
}
int CZelCodeComboCtrl::getMaxLen(const std::string&) const {
    return m_nMaxLen;
}
void CZelCodeComboCtrl::setMaxLen(const std::string&, int maxLen) {
    m_nMaxLen = maxLen;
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
