#include "ZelCombo.h"

#include "../CtrlCommon.h"
#include "../CtrlFactories.h"
#include "IZelForm.h"
#include "IZelFormVar.h"
#include "ZelCommon/text/SortStrings.h"
#include "ZelCommon/text/Big5Bytes.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/FileBytes.h"
#include "ZelCommon/text/QtText.h"
#include "ZelCommon/xml/XMLData.h"
#include "ZelCommon/xml/XMLNode.h"
#include "ZelCommon/files/ZelPath.h"
#include "ZelCtrls/base/ControlFault.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>

#include <cctype>
#include <strings.h>

namespace {

// The classic inactive-caption colour, the field's face when the combo is disabled.
const QColor kInactiveCaption(191, 205, 219);

void ConvertCase(std::string& text, int textType) {
    if (textType != 1 && textType != 2) return;
    for (size_t i = 0; i < text.size(); ++i) {
        if (zel::IsDoubleByteAt(text, i)) {
            ++i;
            continue;
        }
        auto byte = static_cast<unsigned char>(text[i]);
        text[i] = static_cast<char>(textType == 1 ? std::toupper(byte) : std::tolower(byte));
    }
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Lines without their line ends; a last line without one keeps all its characters.
std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The combo's window: the selection field is painted here, Enter goes to the control first.
class CComboWnd : public QComboBox {
public:
    explicit CComboWnd(CZelCombo* owner) : m_pOwner(owner) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_pOwner->OnEnter()) {
            // The script may have closed the form, and this window with it.
            event->accept();
            return;
        }
        QComboBox::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), isEnabled() ? QColor(Qt::white) : kInactiveCaption);
        const QRect text = TextArea();
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(text.adjusted(0, 0, -1, -1));
        if (!lineEdit()) {
            if (const QFont* font = m_pOwner->ItemFont()) painter.setFont(*font);
            painter.drawText(text.adjusted(5, 3, -5, -3),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, currentText());
        }
        const QRect button(text.right() + 1, 0, width() - text.width(), height());
        const CRect face{button.left(), button.top(), button.right() + 1, button.bottom() + 1};
        CtrlCommon::DrawButton(&painter, face, zel::CLR_NONE, 1);
        CtrlCommon::DrawTriangle(&painter, face, 1, true);
    }

    void resizeEvent(QResizeEvent* event) override {
        QComboBox::resizeEvent(event);
        PlaceEditor();
    }
    void showEvent(QShowEvent* event) override {
        QComboBox::showEvent(event);
        PlaceEditor();
    }

private:
    // The field less the button at the right, one pixel wider than a scroll bar.
    QRect TextArea() const {
        const int button = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 1;
        return QRect(0, 0, std::max(0, width() - button), height());
    }
    void PlaceEditor() {
        if (QLineEdit* editor = lineEdit()) {
            editor->setFrame(false);
            editor->setGeometry(TextArea().adjusted(3, 1, -1, -1));
        }
    }

    CZelCombo* m_pOwner;
};

// List items: the item height of the control, highlight colours for the selected item.
class CComboItemDelegate : public QAbstractItemDelegate {
public:
    CComboItemDelegate(CZelCombo* owner, QObject* parent) : QAbstractItemDelegate(parent), m_pOwner(owner) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QPalette& palette = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = option.state & QStyle::State_Enabled;
        const QColor windowText = palette.color(QPalette::Active, QPalette::Text);
        QColor fill = palette.color(QPalette::Active, QPalette::Base);
        QColor text = windowText;
        if (selected) {
            fill = palette.color(QPalette::Active, QPalette::Highlight);
            text = QColor(255 - windowText.red(), 255 - windowText.green(), 255 - windowText.blue());
        } else if (!enabled) {
            fill = kInactiveCaption;
        }
        painter->save();
        painter->fillRect(option.rect, fill);
        if (index.isValid()) {
            if (const QFont* font = m_pOwner->ItemFont()) painter->setFont(*font);
            painter->setPen(text);
            painter->drawText(option.rect.adjusted(2, 0, -2, 0),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              index.data(Qt::DisplayRole).toString());
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), m_pOwner->ScaledItemHeight());
    }

private:
    CZelCombo* m_pOwner;
};

QComboBox* ComboOf(const QPointer<QWidget>& window) {
    return static_cast<QComboBox*>(window.data());
}

} // namespace

CDefaultMap& CZelCombo::ClassDefaults() {
    static CDefaultMap defaults;
    return defaults;
}

CZelCombo::CZelCombo() {
    m_strClassName = "ZelCombo";
    using C = CZelCombo;
    CPropertyMap& map = m_mapProperty;
    AddProperty(map, PT_STRING, "TEXT", &C::getText, &C::setText);
    AddProperty(map, PT_COLOR, "FORECOLOR", &C::getForeColor, &C::setForeColor, AS_REDRAW);
    AddProperty(map, PT_COLOR, "BACKCOLOR", &C::getBackColor, &C::setBackColor, AS_REDRAW);
    AddProperty(map, PT_CHOICE, "COMBOSTYLE", &C::getComboStyle, &C::setComboStyle, AS_RECREATE,
                "DropDownList\nDropDown\nSimple\nDir\n");
    AddProperty(map, PT_BOOL, "INITDROP", &C::getInitDrop, &C::setInitDrop);
    AddProperty(map, PT_INT, "CURITEM", &C::getCurItem, &C::setCurItem);
    AddProperty(map, PT_INT, "MAXLEN", &C::getMaxLen, &C::setMaxLen);
    AddProperty(map, PT_BOOL, "AUTOHSCROLL", &C::getAutoHScroll, &C::setAutoHScroll, AS_RECREATE);
    AddProperty(map, PT_BOOL, "BORDER", &C::getBorder, &C::setBorder);
    AddProperty(map, PT_BOOL, "MAXSKIP", &C::getMaxSkip, &C::setMaxSkip);
    AddProperty(map, PT_INT, "ITEMHEIGHT", &C::getItemHeight, &C::setItemHeight, AS_RECREATE);
    AddProperty(map, PT_FORMVAR, "FORMVAR", &C::getFormVar, &C::setFormVar);
    AddProperty(map, PT_CHOICE, "ITEM.SOURCETYPE", &C::getSourceType, &C::setSourceType, AS_REDRAW,
                "Input\nFile\nFormVar\n");
    AddProperty(map, PT_FILE, "ITEM.FILE", &C::getItemFile, &C::setItemFile, AS_REDRAW, "Data/Cmb|txt");
    AddProperty(map, PT_FORMVAR, "ITEM.FORMVARIN", &C::getFormVarIn, &C::setFormVarIn);
    AddProperty(map, PT_BOOL, "ITEM.TEXTTYPE", &C::getTextType, &C::setTextType);
    AddProperty(map, PT_BOOL, "ITEM.SORT", &C::getSort, &C::setSort);
    AddProperty(map, PT_STRING, "ITEM.INPUTITEM", &C::getInputItem, &C::setInputItem);
    AddProperty(map, PT_DATASET, "DATASET", &C::getDataSet, &C::setDataSet, AS_REDRAW);
    AddProperty(map, PT_METHOD, "LOADFORMVAR", nullptr, &C::execLoadFormVar, AS_REDRAW, "execLoadFormVar()");
    AddProperty(map, PT_METHOD, "SETTOP", nullptr, &C::execSetTop, AS_REDRAW, "execSetTop()");
    AddProperty(map, PT_BOOL, "SEARCHVALUE", &C::getSearchValue, &C::setSearchValue);
    AddEvent(m_mapEvent, "ENTER", "", "()");
    AddEvent(m_mapEvent, "SELCHANGE", "", "(arg)");
    AddEvent(m_mapEvent, "MAXLEN", "", "()");
    SetDefaultValue(ClassDefaults());
}

void CZelCombo::InitControl(const CXMLNode& node) {
    LoadDefaultValue(node, ClassDefaults());
}

bool CZelCombo::CreateControl(int id, QWidget* parent) {
    auto* combo = new CComboWnd(this);
    // Simple lists have no own form here: they edit like a drop-down; Dir lists like a list.
    combo->setEditable(m_nComboStyle == 1 || m_nComboStyle == 2);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setItemDelegate(new CComboItemDelegate(this, combo));
    if (const QFont* font = m_font.toCFont()) combo->setFont(*font);
    QObject::connect(combo, &QComboBox::activated, combo, [this](int index) { OnSelChange(index); });
    AttachWindow(combo, id, parent);
    LoadData();
    if (combo->isEditable() && combo->currentIndex() < 0) combo->setEditText(zel::ToQString(m_strText));
    if (m_bInitDrop) {
        // The list can drop down only once the form shows the combo.
        QMetaObject::invokeMethod(
            combo,
            [combo] {
                if (combo->isVisible()) combo->showPopup();
            },
            Qt::QueuedConnection);
    }
    return true;
}

int CZelCombo::ScaledItemHeight() const {
    return static_cast<int>(m_nItemHeight * m_dYScale);
}

CRect CZelCombo::GetWndRect() const {
    QWidget* formWindow = m_pForm ? m_pForm->GetFormWindow() : nullptr;
    if (!m_pWnd || !formWindow) return CZelControl::GetWndRect();
    const QPoint topLeft = formWindow->mapFromGlobal(m_pWnd->mapToGlobal(QPoint(0, 0)));
    return CRect{topLeft.x(), topLeft.y(), topLeft.x() + m_pWnd->width(), topLeft.y() + m_pWnd->height()};
}

void CZelCombo::setFont(const std::string& name, const CFormFont& font) {
    CZelControl::setFont(name, font);
    if (!m_pWnd) return;
    if (const QFont* qfont = m_font.toCFont()) m_pWnd->setFont(*qfont);
}

// ---- items ----

bool CZelCombo::ReadSourceLines(std::vector<std::string>& lines) const {
    switch (m_nSourceType) {
    case 0:
        lines = m_arrInputItem;
        return true;
    case 1: {
        const std::string folder = CEnvMgr::GetDataDir() + "/cmb";
        const std::string path = folder + "/" + m_strItemFile;
        std::string bytes;
        // The name comes from the form file: it may name a file in the folder, nothing outside it.
        if (!CZelPath::IsUnder(path, folder) || !CFileBytes::Read(CZelPath::Resolve(path).string(), bytes)) {
            NoteControlFault(m_pForm, "CZelCombo::LoadData(): " + path + " Path Not Found");
            return false;
        }
        lines = SplitLines(bytes);
        return true;
    }
    case 2:
        if (!m_pFormVarIn) return false;
        for (int i = 0, size = m_pFormVarIn->GetSize(); i < size; ++i)
            lines.push_back(m_pFormVarIn->GetStr(i));
        return true;
    default:
        return false;
    }
}

void CZelCombo::LoadData() {
    QComboBox* combo = ComboOf(m_pWnd);
    if (!combo) return;
    combo->clear();
    m_arrText.clear();
    m_arrValue.clear();
    std::vector<std::string> lines;
    ReadSourceLines(lines);
    for (std::string& line : lines) {
        ConvertCase(line, m_nTextType);
        const size_t bar = zel::FindChar(line, '|');
        if (bar != std::string::npos && bar >= 1) {
            std::string text = line.substr(0, bar);
            ReplaceAll(text, "&gt;", ">");
            ReplaceAll(text, "&lt;", "<");
            m_arrText.push_back(std::move(text));
            m_arrValue.push_back(line.substr(bar + 1));
        } else {
            m_arrText.push_back(line);
            m_arrValue.push_back(line);
        }
    }
    if (m_bSort) SortKeyValueArrays(m_arrText, m_arrValue, static_cast<int>(m_arrText.size()), true);
    for (size_t i = 0; i < m_arrText.size(); ++i)
        combo->addItem(zel::ToQString(m_arrText[i]), static_cast<int>(i));
    SelectItem(m_nCurItem);
}

void CZelCombo::SelectItem(int index) {
    QComboBox* combo = ComboOf(m_pWnd);
    if (!combo) {
        m_nCurItem = index;
        return;
    }
    if (index < 0 || index >= combo->count()) index = -1;
    combo->setCurrentIndex(index);
    m_nCurItem = index;
    UpdateFormVar();
}

void CZelCombo::UpdateFormVar() {
    if (!m_pFormVar) return;
    std::string value;
    if (QComboBox* combo = ComboOf(m_pWnd)) {
        const int index = combo->currentIndex();
        const int position = index >= 0 ? combo->itemData(index).toInt() : -1;
        if (position >= 0 && static_cast<size_t>(position) < m_arrValue.size())
            value = m_arrValue[static_cast<size_t>(position)];
    }
    m_pFormVar->SetStr(value, 0);
}

// The form filled its variables: a value that an item has selects that item. Any other value
// is left alone, so that one put there by a reply or a script is what the next request sends.
void CZelCombo::Update() {
    QComboBox* combo = ComboOf(m_pWnd);
    if (!m_pFormVar || !combo) return;
    const std::string wanted = m_pFormVar->GetStr(0);
    const int current = combo->currentIndex();
    for (int i = 0; i < combo->count(); ++i) {
        const int position = combo->itemData(i).toInt();
        if (m_arrValue[static_cast<size_t>(position)] == wanted) {
            if (i != current) SelectItem(i);
            return;
        }
    }
}

void CZelCombo::OnSelChange(int index) {
    SelectItem(index);
    FireEvent("SELCHANGE", std::to_string(m_nCurItem));
}

bool CZelCombo::HasScript(const std::string& eventName) const {
    auto it = m_mapEvent.find(eventName);
    return it != m_mapEvent.end() && !it->second->m_strScript.empty();
}

bool CZelCombo::OnEnter() {
    QComboBox* combo = ComboOf(m_pWnd);
    if (!m_pScript || !combo) return false;
    if (m_pFormVar) {
        const std::string typed = zel::FromQString(combo->currentText());
        int found = -1;
        for (int i = 0; i < combo->count() && found < 0; ++i) {
            const auto position = static_cast<size_t>(combo->itemData(i).toInt());
            if ((m_bSearchValue ? m_arrValue[position] : m_arrText[position]) == typed) found = i;
        }
        // Nothing matches: the first item is shown, and so it is also CURITEM and the value.
        if (found >= 0 || combo->count() > 0) SelectItem(found >= 0 ? found : 0);
    }
    if (!HasScript("ENTER")) return false;
    FireEvent("ENTER", "");
    return true;
}

void CZelCombo::execLoadFormVar(const std::string&, const std::string&) {
    LoadData();
}

void CZelCombo::execSetTop(const std::string&, const std::string& argument) {
    QComboBox* combo = ComboOf(m_pWnd);
    if (!combo || combo->count() == 0) return;
    int found = 0;
    for (int i = 0; i < combo->count(); ++i) {
        if (m_arrValue[static_cast<size_t>(combo->itemData(i).toInt())] == argument) {
            found = i;
            break;
        }
    }
    SelectItem(found);
}

void CZelCombo::DeleteFormVar(const std::string& formVarName) {
    if (m_pFormVar && m_pFormVar->GetFullName() == formVarName) m_pFormVar = nullptr;
    if (m_pFormVarIn && m_pFormVarIn->GetFullName() == formVarName) m_pFormVarIn = nullptr;
}

// ---- persistence: the item settings travel as one ITEM element after DATASET ----

bool CZelCombo::ReadDataHook(const CXMLNode& node) {
    if (node.GetType() != CXMLNode::Element || strcasecmp(node.GetName().c_str(), "ITEM") != 0) return false;
    for (const CXMLNode& child : node.ChildElements())
        SetPropA("ITEM." + child.GetName(), child.GetText());
    // The items are written after DATASET: a file that gave them without it keeps them.
    SetAttrFlag(PT_DATASET, "DATASET", true);
    return false;
}

bool CZelCombo::WriteDataHook(std::ostream& file, const CBaseProperty& property, int depth) {
    const std::string& name = property.GetName();
    if (name.find("ITEM.") != std::string::npos) return true;
    if (name != "DATASET") return false;
    CXMLData::WriteAttrStr(file, "DATASET", "DATA", depth);
    CXMLData::WriteNodeStart(file, depth, "ITEM");
    CXMLData::WriteAttrStr(file, "SOURCETYPE", std::to_string(m_nSourceType), depth + 1);
    if (m_nSourceType == 1) CXMLData::WriteAttrStr(file, "FILE", m_strItemFile, depth + 1);
    if (m_nSourceType == 2 && m_pFormVarIn)
        CXMLData::WriteAttrStr(file, "FORMVARIN", m_pFormVarIn->GetFullName(), depth + 1);
    CXMLData::WriteAttrStr(file, "TEXTTYPE", std::to_string(m_nTextType), depth + 1);
    CXMLData::WriteAttrStr(file, "SORT", std::to_string(m_bSort), depth + 1);
    for (const std::string& item : m_arrInputItem)
        CXMLData::WriteAttrStr(file, "INPUTITEM", item, depth + 1);
    CXMLData::WriteNodeEnd(file, depth, "ITEM");
    return true;
}

// ---- properties ----

std::string CZelCombo::getText(const std::string&) const {
    if (QComboBox* combo = ComboOf(m_pWnd)) m_strText = zel::FromQString(combo->currentText());
    return m_strText;
}
void CZelCombo::setText(const std::string&, const std::string& text) {
    m_strText = text;
    // A drop-down list shows only its items; typing a text there would change no selection.
    QComboBox* combo = ComboOf(m_pWnd);
    if (combo && combo->isEditable()) combo->setEditText(zel::ToQString(text));
}
CFormColor CZelCombo::getForeColor(const std::string&) const {
    return m_clrFore;
}
void CZelCombo::setForeColor(const std::string&, const CFormColor& color) {
    m_clrFore = color;
}
CFormColor CZelCombo::getBackColor(const std::string&) const {
    return m_clrBack;
}
void CZelCombo::setBackColor(const std::string&, const CFormColor& color) {
    m_clrBack = color;
}
int CZelCombo::getComboStyle(const std::string&) const {
    return m_nComboStyle;
}
void CZelCombo::setComboStyle(const std::string&, int style) {
    m_nComboStyle = style;
}
int CZelCombo::getInitDrop(const std::string&) const {
    return m_bInitDrop;
}
void CZelCombo::setInitDrop(const std::string&, int initDrop) {
    m_bInitDrop = initDrop;
}
int CZelCombo::getSearchValue(const std::string&) const {
    return m_bSearchValue;
}
void CZelCombo::setSearchValue(const std::string&, int searchValue) {
    m_bSearchValue = searchValue;
}
int CZelCombo::getCurItem(const std::string&) const {
    QComboBox* combo = ComboOf(m_pWnd);
    return combo ? combo->currentIndex() : m_nCurItem;
}
void CZelCombo::setCurItem(const std::string&, int index) {
    SelectItem(index);
}
int CZelCombo::getMaxLen(const std::string&) const {
    return m_nMaxLen;
}
void CZelCombo::setMaxLen(const std::string&, int maxLen) {
    m_nMaxLen = maxLen;
}
int CZelCombo::getAutoHScroll(const std::string&) const {
    return m_bAutoHScroll;
}
void CZelCombo::setAutoHScroll(const std::string&, int autoHScroll) {
    m_bAutoHScroll = autoHScroll;
}
int CZelCombo::getBorder(const std::string&) const {
    return m_bBorder;
}
void CZelCombo::setBorder(const std::string&, int border) {
    m_bBorder = border;
}
int CZelCombo::getMaxSkip(const std::string&) const {
    return m_bMaxSkip;
}
void CZelCombo::setMaxSkip(const std::string&, int maxSkip) {
    m_bMaxSkip = maxSkip;
}
int CZelCombo::getSort(const std::string&) const {
    return m_bSort;
}
void CZelCombo::setSort(const std::string&, int sort) {
    m_bSort = sort;
}
int CZelCombo::getItemHeight(const std::string&) const {
    return m_nItemHeight;
}
void CZelCombo::setItemHeight(const std::string&, int height) {
    m_nItemHeight = height;
}
std::string CZelCombo::getFormVar(const std::string&) const {
    return m_pFormVar ? m_pFormVar->GetFullName() : std::string();
}
void CZelCombo::setFormVar(const std::string&, const std::string& formVar) {
    m_pFormVar = m_pForm ? m_pForm->GetFormVar(formVar.c_str()) : nullptr;
    // A variable bound to a live list starts out with what the list shows.
    if (m_pWnd) UpdateFormVar();
}
std::string CZelCombo::getFormVarIn(const std::string&) const {
    return m_pFormVarIn ? m_pFormVarIn->GetFullName() : std::string();
}
void CZelCombo::setFormVarIn(const std::string&, const std::string& formVar) {
    m_pFormVarIn = m_pForm ? m_pForm->GetFormVar(formVar.c_str()) : nullptr;
    LoadData();
}
std::string CZelCombo::getItemFile(const std::string&) const {
    return m_strItemFile;
}
void CZelCombo::setItemFile(const std::string&, const std::string& file) {
    m_strItemFile = file;
    LoadData();
}
int CZelCombo::getSourceType(const std::string&) const {
    return m_nSourceType;
}
void CZelCombo::setSourceType(const std::string&, int sourceType) {
    m_nSourceType = sourceType;
    LoadData();
}
int CZelCombo::getTextType(const std::string&) const {
    return m_nTextType;
}
void CZelCombo::setTextType(const std::string&, int textType) {
    m_nTextType = textType;
}
std::string CZelCombo::getInputItem(const std::string&) const {
    return {};
}
void CZelCombo::setInputItem(const std::string&, const std::string& item) {
    m_arrInputItem.push_back(item);
}
std::string CZelCombo::getDataSet(const std::string&) const {
    return "ComboCtrlItemSet";
}
void CZelCombo::setDataSet(const std::string&, const std::string&) {
    LoadData();
}

ZEL_CTRLS_FACTORY(ZelCombo, CZelCombo)
