// How the futures and option code input takes a contract: its lists, typing, Enter, the history
// drop-down, set texts, SETTOP, reloads, and what a selection does (label, form variables,
// history, event, broadcast).

#include "ACListWnd.h"
#include "IZelForm.h"
#include "OptionDialog.h"
#include "IZelFormVar.h"
#include "ZelCode/CodeTable.h"
#include "ZelCode/ZelCodeHistory.h"
#include "ZelFuOptComboCtrl.h"

#include <QKeyEvent>

#include <algorithm>
#include <cctype>

// ---- lists ----

void CZelFuOptComboCtrl::LoadCodeLists() {
    m_arrCodes.clear();
    m_arrNames.clear();
    m_arrHistCodes.clear();
    m_arrHistNames.clear();
    if (!m_strFutureCode.empty()) {
        std::vector<std::string> codes, names, sequences;
        CCodeTable::LoadCodeDataArray(m_strFutureCode, codes, names, sequences);
        m_arrCodes = codes;
        m_arrNames = names;
        if (m_pFuture) m_pFuture->SetCodeArrays(codes, names, sequences);
        if (m_pStockFuture) m_pStockFuture->SetCodeArrays(codes, names, sequences);
        if (m_pFutureOversea) {
            std::vector<std::string> spreadCodes, spreadNames, spreadSequences;
            if (!m_strSpread.empty())
                CCodeTable::LoadCodeDataArray(m_strSpread, spreadCodes, spreadNames, spreadSequences);
            m_pFutureOversea->SetCodeArrays(spreadCodes, spreadNames, spreadSequences);
        }
    }
    for (const std::string* market : {&m_strSpread, &m_strOptionCode, &m_strOverseaOption}) {
        if (market->empty()) continue;
        std::vector<std::string> codes, names;
        CCodeTable::LoadCodeDataArray(*market, codes, names);
        names.resize(codes.size());
        m_arrCodes.insert(m_arrCodes.end(), codes.begin(), codes.end());
        m_arrNames.insert(m_arrNames.end(), names.begin(), names.end());
    }
    m_arrNames.resize(m_arrCodes.size());
    SortByCode(m_arrCodes, m_arrNames);
}

void CZelFuOptComboCtrl::FillHistoryList() {
    m_arrHistCodes.clear();
    m_arrHistNames.clear();
    CZelCodeHistory::LoadHistory(&m_arrHistCodes, &m_arrHistNames, m_strFutureCode, m_strOptionCode,
                                 m_strSpread);
    m_arrHistNames.resize(m_arrHistCodes.size());
    if (m_pBox) FillBoxRows(m_arrHistCodes, 250, 'W');
}

std::string CZelFuOptComboCtrl::Padded(const std::string& text) const {
    std::string padded = text;
    if (m_nMaxLen > 0 && padded.size() < static_cast<size_t>(m_nMaxLen))
        padded.resize(static_cast<size_t>(m_nMaxLen), ' ');
    return padded;
}

std::string CZelFuOptComboCtrl::FindCodeProduct(const std::string& code, std::string& historyMarket) const {
    for (const std::string* market : {&m_strFutureCode, &m_strOptionCode, &m_strSpread}) {
        if (market->empty()) continue;
        std::string product = CCodeTable::GetCodeData(*market, code, "Market");
        if (!product.empty()) {
            historyMarket = *market;
            return product;
        }
    }
    historyMarket = m_strFutureCode;
    return {};
}

// ---- start code, typing and keys ----

void CZelFuOptComboCtrl::AfterOpen() {
    if (!m_pBox) return;
    std::string start;
    if (m_pFormVar && m_pFormVar->GetSize() > 0)
        start = m_pFormVar->GetStr(0);
    else
        start = CZelCodeHistory::GetLastCode(m_strFutureCode, m_strOptionCode, m_strSpread);
    if (!start.empty())
        m_pBox->SetText(start);
    else if (m_pBox->Count() > 0)
        m_pBox->SetCurSel(-1);
}

void CZelFuOptComboCtrl::OnEditChange() {
    if (!m_pBox) return;
    const std::string text = m_pBox->Text();
    if (m_nMaxLen > 0 && static_cast<int>(text.size()) >= m_nMaxLen) {
        if (m_pACList) m_pACList->CloseList(false);
        if (SelectCode(text)) FireCodeEvent("SELCHANGE", m_strCurProduct);
        return;
    }
    // Contracts complete by their leading characters, nearest expiry first.
    if (m_pACList && m_pACList->Search(text, true, false) > 0) m_pACList->SortMatches();
}

bool CZelFuOptComboCtrl::PreTranslateKey(QKeyEvent* event) {
    if (ListOrClipboardKey(event)) return true;
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        OnEnterKey();
        return true;
    }
    return false;
}

void CZelFuOptComboCtrl::OnEnterKey() {
    if (!m_pBox) return;
    const std::string text = m_pBox->Text();
    if (text.empty()) return;
    if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        std::vector<std::string> products;
        CCodeTable::GetFOStockCodeArray(text, products);
        if (!products.empty()) {
            // A stock number: its contracts are offered, the selection stays as it was.
            if (!m_pACList) return;
            bool keep = false;
            for (const std::string& product : products) {
                m_pACList->Search(product, true, keep);
                keep = true;
            }
            m_pACList->SortMatches();
            return;
        }
    }
    if (SelectCode(Padded(text))) {
        if (m_pACList) m_pACList->CloseList(false);
        FireCodeEvent("ENTER", m_strCurProduct);
    } else if (m_pACList && m_pACList->Search(text, true, false) > 0) {
        m_pACList->SortMatches();
    }
}

// ---- selecting ----

bool CZelFuOptComboCtrl::SelectCode(const std::string& given) {
    if (!m_pBox) return false;
    std::string text = given.empty() ? m_pBox->Text() : given;
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto found = std::lower_bound(m_arrCodes.begin(), m_arrCodes.end(), text);
    // An unknown code leaves the whole selection (code, name, product, label, variables) as it was.
    if (found == m_arrCodes.end() || *found != text) return false;
    const size_t index = static_cast<size_t>(found - m_arrCodes.begin());
    std::string historyMarket;
    m_strCurProduct = FindCodeProduct(text, historyMarket);
    m_strCurCode = m_arrCodes[index];
    m_strCurName = m_arrNames[index];
    CZelCodeHistory::AddHistory(historyMarket, m_strCurCode, m_strCurName);
    FillHistoryList();
    m_pBox->SetCurSel(0);
    ShowName();
    SendSetTop();
    return true;
}

void CZelFuOptComboCtrl::OnSetText(const std::string& text) {
    if (!m_pBox) return;
    if (text == "RESET") {
        m_strCurProduct.clear();
        ResetSelection();
        return;
    }
    if (text == m_strCurCode) return;
    if (SelectCode(text)) FireCodeEvent("SELCHANGE", m_strCurProduct);
}

void CZelFuOptComboCtrl::OnListSelect() {
    if (!m_pBox) return;
    const int row = m_pBox->CurSel();
    const int data = row < 0 ? -1 : m_pBox->RowData(row);
    if (data < 0 || static_cast<size_t>(data) >= m_arrHistCodes.size()) return;
    // A history row always selects, also when the code lists no longer hold it.
    m_strCurCode = m_arrHistCodes[static_cast<size_t>(data)];
    m_strCurName = m_arrHistNames[static_cast<size_t>(data)];
    std::string historyMarket;
    m_strCurProduct = FindCodeProduct(m_strCurCode, historyMarket);
    CZelCodeHistory::AddHistory(historyMarket, m_strCurCode, m_strCurName);
    ShowName();
    auto life = GetLifeToken();
    FireCodeEvent("SELCHANGE", m_strCurProduct);
    if (!life.expired()) SendSetTop();
}

void CZelFuOptComboCtrl::SetTopCode(const std::string&, const std::string& code) {
    if (!m_pBox) return;
    if (code == "RESET") {
        m_bResetPending = true;
        m_pBox->SetText(code);
        return;
    }
    if (m_nMaxLen > 0 && static_cast<int>(code.size()) != m_nMaxLen) return;
    if (!m_pBox->isEnabled() && !m_bResetPending) return;
    if (!std::binary_search(m_arrCodes.begin(), m_arrCodes.end(), code)) return;
    m_bResetPending = false;
    m_pBox->SetText(code);
}

void CZelFuOptComboCtrl::ReloadCode(const std::string&, const std::string&) {
    if (m_pOptionDialog) m_pOptionDialog->close();
    LoadCodeLists();
    CreateAutoCompleteList();
    FillHistoryList();
    if (!m_strCurCode.empty()) SelectCode(m_strCurCode);
}
