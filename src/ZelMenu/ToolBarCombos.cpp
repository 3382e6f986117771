#include "ToolBarCombos.h"

#include "IZelMainProc.h"
#include "IZelMenu.h"
#include "ZelCode/CodeMarket.h"
#include "ZelCode/CodeTable.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/text/QtText.h"
#include "ZelCommon/UtilLib.h"
#include "ZelUI/layout/LayoutForm.h"
#include "ZelUI/layout/UserCodeMgr.h"
#include "ZelUI/bars/ZelUIToolBar.h"
#include "winmsg/WinMsg.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QSignalBlocker>
#include <QToolBar>

#include <algorithm>
#include <strings.h>

namespace {

IZelMainProc* MainProcOf(QToolBar* bar) {
    auto* window = qobject_cast<CZelUIToolBar*>(bar);
    return window ? window->GetMainProc() : nullptr;
}

void SendCommand(QToolBar* bar, int id) {
    if (IZelMainProc* proc = MainProcOf(bar)) CWinMsg::SendMessage(proc->GetHwnd(), zel::WM_COMMAND, id);
}

bool IsEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool StartsWithNoCase(const std::string& text, const std::string& start) {
    return text.size() >= start.size() && strncasecmp(text.c_str(), start.c_str(), start.size()) == 0;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A screen number is the first four characters of what the box holds: typed digits, or a
// history entry "1201 即時線圖".
std::string ScreenNumber(const QString& text) {
    return zel::FromQString(text.left(4));
}

const std::string& NotFound() {
    static const std::string text = CUtilLib::UTF8toANSI("找不到畫面編號 ");
    return text;
}

} // namespace

// ---- screen-number box ----

CComboBoxTR::CComboBoxTR(QToolBar* bar) : QComboBox(bar), m_pBar(bar) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The history is offered in a list under the box: an inline completion would replace the
    // digits typed so far with a whole entry, which then opened in place of the typed number.
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    lineEdit()->installEventFilter(this);
    // Only what the user types opens on its fourth character; an entry the list puts into the
    // box while it is walked with the arrow keys waits for Enter or a click.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_bOpening && text.size() > 3) {
            if (QAbstractItemView* list = completer()->popup()) list->hide();
            OpenCode(ScreenNumber(text));
        }
    });
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QString text = itemText(index);
        if (text.size() > 3) OpenCode(ScreenNumber(text));
    });
}

bool CComboBoxTR::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && IsEnter(event) && lineEdit()->text().size() > 3) {
        OpenCode(ScreenNumber(lineEdit()->text()));
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void CComboBoxTR::showPopup() {
    FitList(view());
    QComboBox::showPopup();
}

void CComboBoxTR::FitList(QAbstractItemView* list) const {
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    // The entry's text margins, the list's frame and a scroll bar's room besides the text.
    const int room = 4 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) +
                     2 * list->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) +
                     metrics.averageCharWidth() * 2;
    list->setTextElideMode(Qt::ElideNone);
    list->setMinimumWidth(std::max(width(), widest + room));
}

void CComboBoxTR::InsertTop(const std::string& text) {
    const QSignalBlocker quiet(this);
    insertItem(0, zel::ToQString(text));
    setCurrentIndex(-1);
    clearEditText();
    // The suggestions under the box show their entries whole too.
    FitList(completer()->popup());
}

void CComboBoxTR::AddHistory(const ZelMenu* node) {
    if (!node) return;
    const std::string text = node->m_strTRCode + " " + node->m_strName;
    const QSignalBlocker quiet(this);
    for (int i = 0; i < count(); ++i)
        if (StartsWithNoCase(zel::FromQString(itemText(i)), text)) {
            removeItem(i);
            break;
        }
    if (count() > kHistory - 1) removeItem(kHistory - 1);
    InsertTop(text);
}

void CComboBoxTR::OpenCode(const std::string& code) {
    if (!m_pMenu || m_bOpening) return;
    m_bOpening = true;
    if (ZelMenu* node = m_pMenu->GetMenuItemByCode(code)) {
        if (node->m_bShow && m_pMenu->IsItemAllowed(node)) {
            SendCommand(m_pBar, node->m_nID);
            AddHistory(node);
        } else {
            clearEditText();
            CPrompt::Show(NotFound() + code);
        }
        m_bOpening = false;
        return;
    }
    // No menu node: a user's own group number, when a user tab group or a layout group holds it.
    IZelMainProc* proc = MainProcOf(m_pBar);
    CUserCodeMgr* codes = proc ? proc->GetUserCodeMgr() : nullptr;
    std::string text = code + " ";
    if (codes && codes->GetUsedTRCode(code, 0)) {
        CWinMsg::Send(proc->GetHwnd(), UM_OPEN_SCREEN, 0, 0, code);
        if (codes->GetUserTabGrpItem(code))
            text += codes->GetUserTabGrpName(code);
        else if (const CUserLayoutItem* group = codes->GetLayoutGrpItem(code))
            text += group->GetUserLayoutItemName();
    } else {
        CPrompt::Show(NotFound() + code);
    }
    InsertTop(text);
    m_bOpening = false;
}

// ---- address box ----

CComboBoxURL::CComboBoxURL(QToolBar* bar) : QComboBox(bar), m_pBar(bar) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->installEventFilter(this);
    // The item holds what the box shows, so that the button beside the box opens it.
    connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (m_pItem) m_pItem->m_strTRCode = zel::FromQString(text);
    });
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_bBusy || index < 0) return;
        const std::string text = zel::FromQString(itemText(index));
        OpenText(text);
        AddHistory(text);
        setCurrentIndex(findText(zel::ToQString(text), Qt::MatchFixedString));
    });
}

bool CComboBoxURL::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && IsEnter(event) && lineEdit()->text().size() > 4) {
        const std::string text = zel::FromQString(lineEdit()->text());
        OpenText(text);
        AddHistory(text);
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void CComboBoxURL::OpenText(const std::string& text) {
    // The main window takes the address from the item; nothing is launched here.
    if (!m_pItem) return;
    m_pItem->m_strTRCode = text;
    SendCommand(m_pBar, m_pItem->m_nID);
}

void CComboBoxURL::AddHistory(std::string text) {
    text.erase(0,
               text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
    if (text.empty()) return;
    if (text.rfind("http://", 0) != 0 && static_cast<unsigned char>(text[0]) < 129) text = "http://" + text;
    m_bBusy = true;
    const QString entry = zel::ToQString(text);
    const QString edit = currentText();
    if (const int same = findText(entry, Qt::MatchFixedString); same >= 0)
        removeItem(same);
    else if (count() > kHistory - 1)
        removeItem(kHistory - 1);
    addItem(entry);
    setEditText(edit);
    m_bBusy = false;
}

// ---- code box ----

CComboBoxCode::CComboBoxCode(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
}

// ---- account box ----

CComboBoxAccount::CComboBoxAccount(QToolBar* bar) : QComboBox(bar), m_pBar(bar) {
    connect(this, &QComboBox::activated, this, [this] {
        // The focus goes back to the main window.
        if (QWidget* top = window()) top->setFocus();
    });
}

std::string CComboBoxAccount::DisplayText(const std::string& key, const Record& r) {
    const std::string branch = Trim(key.size() > 1 ? key.substr(1, 7) : std::string());
    const std::string account = Trim(key.size() > 7 ? key.substr(key.size() - 7) : key);
    return branch + "-" + account + " " + r.name + ": " + r.phone + " / " + r.cellPhone + "  " + r.name2 +
           ": " + r.phone2 + " / " + r.cellPhone2;
}

void CComboBoxAccount::Fill() {
    m_mapAccount.clear();
    if (const CCodeMarket* market = CCodeTable::GetMarketData("account")) {
        for (const auto& [code, fields] : *market) {
            Record record{-1,
                          fields.Get("Name"),
                          fields.Get("Phone"),
                          fields.Get("CellPhone"),
                          fields.Get("Name2"),
                          fields.Get("Phone2"),
                          fields.Get("CellPhone2")};
            m_mapAccount.emplace(code.substr(0, 15), record);
        }
    }
    Relist();
    setCurrentIndex(-1);
}

void CComboBoxAccount::Relist() {
    const QSignalBlocker quiet(this);
    clear();
    for (auto& [key, record] : m_mapAccount) {
        record.pos = count();
        addItem(zel::ToQString(DisplayText(key, record)));
    }
}

void CComboBoxAccount::Select(const std::string& key) {
    const auto it = m_mapAccount.find(key);
    setCurrentIndex(it == m_mapAccount.end() ? -1 : it->second.pos);
}

void CComboBoxAccount::Update(const std::vector<std::string>& fields) {
    if (fields.size() != 6) return;
    std::string selected;
    for (const auto& [key, record] : m_mapAccount)
        if (record.pos == currentIndex() && currentIndex() >= 0) selected = key;
    const std::string& key = fields[0];
    Record record{-1, {}, fields[1], fields[2], fields[3], fields[4], fields[5]};
    if (const auto old = m_mapAccount.find(key); old != m_mapAccount.end()) record.name = old->second.name;
    m_mapAccount[key] = record;
    Relist();
    if (!selected.empty()) Select(selected);
}
