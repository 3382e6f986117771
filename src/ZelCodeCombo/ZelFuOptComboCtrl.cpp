#include "ZelFuOptComboCtrl.h"

#include "ACListWnd.h"
#include "OptionButton.h"
#include "OptionDialog.h"
#include "SelFuture.h"

#include <algorithm>

CDefaultMap& CZelFuOptComboCtrl::ClassDefaults() {
    static CDefaultMap defaults;
    return defaults;
}

CZelFuOptComboCtrl::CZelFuOptComboCtrl() : CCodeInputCtrl(10) {
    m_strClassName = "ZelFuOptComboCtrl";
    using C = CZelFuOptComboCtrl;
    CPropertyMap& map = m_mapProperty;
    AddProperty(map, PT_FORMVAR, "FORMVAR", &C::getFormVar, &C::setFormVar);
    AddProperty(map, PT_FORMVAR, "FORMVARMARKET", &C::getFormVarMarket, &C::setFormVarMarket);
    AddProperty(map, PT_INT, "MAXLEN", &C::getMaxLen, &C::setMaxLen);
    AddProperty(map, PT_INT, "ITEMHEIGHT", &C::getItemHeight, &C::setItemHeight, AS_RECREATE);
    AddProperty(map, PT_BOOL, "FUTURE", &C::getFuture, &C::setFuture, AS_RECREATE);
    AddProperty(map, PT_BOOL, "OPTION", &C::getOption, &C::setOption, AS_RECREATE);
    AddProperty(map, PT_BOOL, "FUTUREOVERSEA", &C::getFutureOversea, &C::setFutureOversea, AS_RECREATE);
    AddProperty(map, PT_BOOL, "OPTIONOVERSEA", &C::getOptionOversea, &C::setOptionOversea, AS_RECREATE);
    AddProperty(map, PT_BOOL, "STATIC_SHOW", &C::getStaticShow, &C::setStaticShow, AS_RECREATE);
    AddProperty(map, PT_STRING, "FUTURECODE", &C::getFutureCode, &C::setFutureCode);
    AddProperty(map, PT_STRING, "SPREAD", &C::getSpread, &C::setSpread);
    AddProperty(map, PT_STRING, "OPTIONCODE", &C::getOptionCode, &C::setOptionCode);
    AddProperty(map, PT_STRING, "OVERSEAOPTION", &C::getOverseaOption, &C::setOverseaOption);
    AddProperty(map, PT_METHOD, "RELOADCODE", nullptr, &C::ReloadCode);
    AddProperty(map, PT_STRING, "GETCODENAME", &C::getCodeName, &C::setCodeName);
    AddProperty(map, PT_METHOD, "SETTOP", nullptr, &C::SetTopCode, AS_NONE, "setTop(strCode)");
    AddProperty(map, PT_BOOL, "STOCKFUTURE", &C::getStockFuture, &C::setStockFuture, AS_RECREATE);
    AddProperty(map, PT_STRING, "CPFLAG", &C::getCpFlag, &C::setCpFlag);
    AddProperty(map, PT_BOOL, "CODESHOW", &C::getCodeShow, &C::setCodeShow, AS_RECREATE);
    AddProperty(map, PT_BOOL, "GLOBAL", &C::getGlobal, &C::setGlobal, AS_RECREATE);
    SetDefaultValue(ClassDefaults());
}

CZelFuOptComboCtrl::~CZelFuOptComboCtrl() {
    // An open option picker ends its modal loop; its opener deletes it.
    if (m_pOptionDialog) m_pOptionDialog->close();
    m_pACList.reset();
    // The box calls back into this control: it goes while the control is still whole.
    for (QWidget* window : Windows())
        delete window;
}

void CZelFuOptComboCtrl::InitControl(const CXMLNode& node) {
    LoadDefaultValue(node, ClassDefaults());
}

std::vector<QWidget*> CZelFuOptComboCtrl::Windows() const {
    std::vector<QWidget*> windows;
    for (QWidget* window : std::initializer_list<QWidget*>{
             m_pBox, m_pFuture, m_pFutureOversea, m_pStockFuture, m_pOption, m_pOptionOversea, m_pNameText})
        if (window) windows.push_back(window);
    return windows;
}

CFutureButton* CZelFuOptComboCtrl::FutureButton(int mode) const {
    return mode == 0 ? m_pFuture : mode == 1 ? m_pFutureOversea : mode == 2 ? m_pStockFuture : nullptr;
}

// ---- pickers ----

CSelFuture* CZelFuOptComboCtrl::FuturesPicker() const {
    return m_pSelFuture;
}

OptionDialog* CZelFuOptComboCtrl::OptionPicker() const {
    return m_pOptionDialog;
}

void CZelFuOptComboCtrl::OpenFuturesPicker() {
    if (!m_pBox) return;
    if (m_pSelFuture)
        m_pSelFuture->ShowAgain();
    else
        m_pSelFuture = new CSelFuture(m_pBox);
}

void CZelFuOptComboCtrl::OpenOptionPicker(const std::string& market) {
    // Modal: while one is open no second click reaches the buttons.
    if (!m_pBox || m_pOptionDialog) return;
    QPointer<OptionDialog> dialog = new OptionDialog(m_pBox);
    m_pOptionDialog = dialog;
    dialog->SetMarket(market.empty() ? "option" : market);
    dialog->DoModal();
    // The dialog goes with the field if the form closed meanwhile; otherwise it is deleted here.
    delete dialog.data();
}

// ---- windows ----

bool CZelFuOptComboCtrl::CreateControl(int id, QWidget* parent) {
    m_pACList.reset();
    for (QWidget* window : Windows())
        delete window;
    CCodeBox* box = AttachBox(id, parent);
    // The text part has a frame of its own, left of the drop button.
    box->SetTextFrameClosed(true);
    if (!m_bCodeShow) {
        box->hide();
        box->setEnabled(false);
    }
    box->SetRowHeight(ScaledItemHeight());
    CreateButtons(parent);
    Layout();
    LoadCodeLists();
    CreateAutoCompleteList();
    FillHistoryList();
    return true;
}

void CZelFuOptComboCtrl::CreateButtons(QWidget* parent) {
    const bool visible = m_bShow && CheckLayer();
    auto place = [&](auto* button, const std::string& market) {
        button->SetOwner(this);
        button->SetMarket(market);
        return button;
    };
    if (m_bFuture) m_pFuture = place(new CFutureButton(parent, 0), m_strFutureCode);
    if (m_bFutureOversea) m_pFutureOversea = place(new CFutureButton(parent, 1), m_strSpread);
    if (m_bStockFuture) m_pStockFuture = place(new CFutureButton(parent, 2), m_strFutureCode);
    if (m_bOption) m_pOption = place(new COptionButton(parent), m_strOptionCode);
    if (m_bOptionOversea) {
        m_pOptionOversea = place(new COptionButton(parent), m_strOverseaOption);
        m_pOptionOversea->SetOverseaMode(1);
    }
    if (m_bStaticShow) {
        m_pNameText = new CCodeNameText(parent);
        m_pNameText->SetOwner(this);
    }
    const QFont* font = m_font.toCFont();
    for (QWidget* window : Windows()) {
        if (window == m_pBox) continue;
        if (font) window->setFont(*font);
        window->setVisible(visible);
    }
}

void CZelFuOptComboCtrl::Layout() {
    if (!m_pBox) return;
    const CRect rect = m_rect;
    const int middle = (rect.left + rect.right) / 2;
    const int h = ScaledItemHeight();
    m_pBox->setGeometry(rect.left, rect.top, m_bCodeShow ? std::max(0, middle - rect.left) : 0,
                        rect.Height());
    // The first button covers the field's right border.
    int x = m_bCodeShow ? middle - 1 : middle;
    const int w = ThumbWidth();
    for (QWidget* button : std::initializer_list<QWidget*>{m_pFuture, m_pFutureOversea, m_pStockFuture,
                                                           m_pOption, m_pOptionOversea}) {
        if (!button) continue;
        button->setGeometry(x, rect.top, w, h);
        x += w;
    }
    if (m_pNameText) m_pNameText->setGeometry(x, rect.top, std::max(0, rect.right - x), h);
}

void CZelFuOptComboCtrl::CreateAutoCompleteList() {
    CCodeInputCtrl::CreateAutoCompleteList(&m_arrCodes, &m_arrNames);
}

void CZelFuOptComboCtrl::setShow(const std::string&, int show) {
    m_bShow = show;
    const bool visible = show && CheckLayer();
    for (QWidget* window : Windows())
        window->setVisible(visible && (window != m_pBox || m_bCodeShow));
}

void CZelFuOptComboCtrl::LockControl(bool lock) {
    if (m_pBox) m_pBox->setEnabled(!lock && m_bEnable && m_bCodeShow);
}

void CZelFuOptComboCtrl::SetDropData(CDndData& data) {
    if (m_pBox && data.m_strData2 != m_pBox->Text()) m_pBox->SetText(data.m_strData2);
}

std::string CZelFuOptComboCtrl::DrawListItem(int data) const {
    if (data < 0 || static_cast<size_t>(data) >= m_arrHistCodes.size()) return {};
    const size_t i = static_cast<size_t>(data);
    char text[512];
    std::snprintf(text, sizeof text, "%-10s(%s)", m_arrHistCodes[i].c_str(),
                  i < m_arrHistNames.size() ? m_arrHistNames[i].c_str() : "");
    return text;
}

bool CZelFuOptComboCtrl::DragMayStart(const QPoint&) {
    if (m_pBox) m_pBox->SelectAllText();
    return true;
}
