#include "ZelTreeCtrl.h"

#include "../CtrlCommon.h"
#include "../base/ControlFault.h"
#include "IZelForm.h"
#include "IZelFormVar.h"
#include "ZelCommon/text/NoCaseText.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/paint/FormBitmap.h"
#include "ZelCommon/paint/QtColor.h"
#include "ZelCommon/text/QtText.h"
#include "ZelCommon/UtilLib.h"
#include "ZelCommon/xml/XMLData.h"
#include "ZelCommon/xml/XMLNode.h"
#include "ZelCtrls/CtrlFactories.h"

#include <QFocusEvent>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdlib>
#include <strings.h>

namespace {

constexpr int kImageSize = 13;
constexpr const char* kItemSet = "TreeCtrlItemSet";

CFormColor PaletteAsDirect(long id) {
    return CFormColor(CFormColor(id).GetRGBColor());
}

// The type word of a line ("NORMAL", "FORMVAR", "FILE") and its text, trimmed on the right.
std::string LineType(const std::string& line) {
    return line.substr(0, line.find('|'));
}
std::string LineText(const std::string& line) {
    const size_t bar = line.find('|');
    if (bar == std::string::npos) return {};
    std::string text = line.substr(bar + 1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

std::string OrNull(const std::string& text) {
    return text.empty() ? "Null" : text;
}

} // namespace

// The tree window: a one-column tree view whose notifications go to the control.
class CTreeCtrlWnd : public QTreeWidget {
public:
    explicit CTreeCtrlWnd(CZelTreeCtrl& tree) : m_tree(tree) {
        setColumnCount(1);
        setHeaderHidden(true);
        setRootIsDecorated(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setIconSize(QSize(kImageSize, kImageSize));
        setFrameStyle(QFrame::Box | QFrame::Plain);
        QObject::connect(this, &QTreeWidget::currentItemChanged, this,
                         [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                             m_tree.OnSelChanged(current, previous);
                         });
        QObject::connect(this, &QTreeWidget::itemDoubleClicked, this,
                         [this](QTreeWidgetItem*, int) { m_tree.OnDoubleClick(); });
    }

    QModelIndex IndexOf(QTreeWidgetItem* item) const { return indexFromItem(item); }
    QTreeWidgetItem* ItemOf(const QModelIndex& index) const { return itemFromIndex(index); }

    QIcon m_icon;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The administrator's click is reported before the tree handles it, with the selection
        // as it was.
        if (event->button() == Qt::LeftButton && m_tree.getAdminMode("ADMINMODE")) {
            const QPoint point = event->position().toPoint();
            QTreeWidgetItem* hit = itemAt(point);
            m_tree.OnAdminPress(hit, hit && TextRect(hit).contains(point));
        }
        QTreeWidget::mousePressEvent(event);
    }
    // Qt makes the first item current when the view gains focus without one, which would run
    // the SELCHANGE script as a screen opens: nothing is selected until the user or a script
    // selects it.
    void focusInEvent(QFocusEvent* event) override {
        const bool hadCurrent = currentItem() != nullptr;
        {
            const QSignalBlocker quiet(this);
            QTreeWidget::focusInEvent(event);
            if (!hadCurrent) setCurrentItem(nullptr);
        }
    }

    // Dotted lines and +/- buttons, also at the root, in the dimmed text colour: whatever the
    // background colour, the structure stays visible.
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override {
        const int indent = indentation();
        QColor colour = palette().color(QPalette::Text);
        colour.setAlpha(140);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(colour, 1, Qt::DotLine));
        const int centreY = rect.center().y();
        int centreX = rect.right() - indent / 2;
        const bool hasNext = index.sibling(index.row() + 1, 0).isValid();
        painter->drawLine(centreX, rect.top(), centreX, hasNext ? rect.bottom() : centreY);
        painter->drawLine(centreX, centreY, rect.right(), centreY);
        // The columns of the ancestors carry on where they have later siblings.
        int columnX = centreX;
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
            columnX -= indent;
            if (up.sibling(up.row() + 1, 0).isValid())
                painter->drawLine(columnX, rect.top(), columnX, rect.bottom());
        }
        if (model()->hasChildren(index)) {
            const QRect box(centreX - 4, centreY - 4, 8, 8);
            painter->setPen(QPen(colour, 1));
            painter->setBrush(palette().color(QPalette::Base));
            painter->drawRect(box);
            painter->drawLine(centreX - 2, centreY, centreX + 2, centreY);
            if (!isExpanded(index)) painter->drawLine(centreX, centreY - 2, centreX, centreY + 2);
        }
        painter->restore();
    }

private:
    // Where an item's label lies: after its image, as wide as its text.
    QRect TextRect(QTreeWidgetItem* item) const {
        const QRect row = visualItemRect(item);
        const int left = row.left() + (item->icon(0).isNull() ? 0 : iconSize().width() + 4);
        return QRect(left, row.top(), fontMetrics().horizontalAdvance(item->text(0)) + 6, row.height());
    }

    CZelTreeCtrl& m_tree;
};

CDefaultMap& CZelTreeCtrl::ClassDefaults() {
    static CDefaultMap defaults;
    return defaults;
}

// The item images: 13 x 13 pictures side by side in "TreeCtrlBtn.bmp" of the image folder,
// black being transparent. Items show the first, selected items the second.
QIcon CZelTreeCtrl::ItemIcon() {
    CFormBitmap bitmap;
    if (!bitmap.Load(CEnvMgr::GetImageDir() + "/TreeCtrlBtn.bmp") || !bitmap.GetSafeHandle()) return {};
    QImage strip = bitmap.GetSafeHandle()->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < strip.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0) row[x] = 0;
    }
    const int count = strip.width() / kImageSize;
    if (count == 0 || strip.height() < kImageSize) return {};
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(strip.copy(0, 0, kImageSize, kImageSize)), QIcon::Normal);
    const int selected = count > 1 ? 1 : 0;
    icon.addPixmap(QPixmap::fromImage(strip.copy(selected * kImageSize, 0, kImageSize, kImageSize)),
                   QIcon::Selected);
    return icon;
}

CZelTreeCtrl::CZelTreeCtrl() : m_clrBack(PaletteAsDirect(8)) {
    m_strClassName = "ZelTreeCtrl";
    CPropertyMap& map = m_mapProperty;
    AddProperty(map, PT_COLOR, "BACKCOLOR", &CZelTreeCtrl::getBackColor, &CZelTreeCtrl::setBackColor,
                AS_RECREATE);
    AddProperty(map, PT_DATASET, "ITEMSET", &CZelTreeCtrl::getItemSet, &CZelTreeCtrl::setItemSet,
                AS_RECREATE);
    AddProperty(map, PT_STRING, "DATA.ITEM", &CZelTreeCtrl::getDataItem, &CZelTreeCtrl::setDataItem);
    AddProperty(map, PT_STRING, "FIRSTLOAD", &CZelTreeCtrl::getFirstLoad, &CZelTreeCtrl::setFirstLoad);
    AddProperty(map, PT_CHOICE, "UPDATEENABLE", &CZelTreeCtrl::getUpdateEnable,
                &CZelTreeCtrl::setUpdateEnable, AS_NONE, "False\nTrue");
    AddProperty(map, PT_CHOICE, "ADMINMODE", &CZelTreeCtrl::getAdminMode, &CZelTreeCtrl::setAdminMode,
                AS_NONE, "False\nTrue");
    AddProperty(map, PT_METHOD, "INSERT", nullptr, &CZelTreeCtrl::setInsertItem, AS_REDRAW,
                "setInsertItem()");
    AddProperty(map, PT_METHOD, "DELETE", nullptr, &CZelTreeCtrl::setDeleteItem, AS_REDRAW,
                "setDeleteItem()");
    AddProperty(map, PT_METHOD, "CHANGE", nullptr, &CZelTreeCtrl::setChangeItem, AS_REDRAW,
                "setChangeItem()");
    AddProperty(map, PT_METHOD, "SELITEM", nullptr, &CZelTreeCtrl::setSelectItem, AS_REDRAW,
                "setSelectItem()");
    AddEvent(m_mapEvent, "SELCHANGE", "", "(strNew, strOld, strParent, strData)");
    AddEvent(m_mapEvent, "DBLCLICK", "", "(strNew, strParent, strData)");
    AddEvent(m_mapEvent, "LBUTTONDOWN", "", "(strItem, strItemData)");
    SetDefaultValue(ClassDefaults());
}

CZelTreeCtrl::~CZelTreeCtrl() {
    // The window reports to this control while it lives.
    delete m_pWnd.data();
}

void CZelTreeCtrl::InitControl(const CXMLNode& node) {
    LoadDefaultValue(node, ClassDefaults());
}

CTreeCtrlWnd* CZelTreeCtrl::Window() const {
    return static_cast<CTreeCtrlWnd*>(m_pWnd.data());
}

// ---- window ----

bool CZelTreeCtrl::CreateControl(int id, QWidget* parent) {
    auto* window = new CTreeCtrlWnd(*this);
    if (!AttachWindow(window, id, parent)) return false;
    // The tree is always created visible.
    window->show();
    window->m_icon = ItemIcon();
    m_mapGroups.clear();
    {
        const QSignalBlocker quiet(window);
        if (!m_arrLines.empty()) BuildTree(nullptr, 0, 0);
    }
    ApplyColors();
    if (QTreeWidgetItem* first = window->topLevelItem(0)) first->setExpanded(true);
    if (const QFont* font = m_font.toCFont()) window->setFont(*font);
    return true;
}

void CZelTreeCtrl::ApplyColors() {
    if (CTreeCtrlWnd* window = Window()) {
        QPalette palette = window->palette();
        palette.setColor(QPalette::Base, zel::ToQColor(m_clrBack.GetRGBColor()));
        palette.setColor(QPalette::Text, zel::ToQColor(CFormColor(9L).GetRGBColor()));
        window->setPalette(palette);
    }
}

void CZelTreeCtrl::setFont(const std::string& name, const CFormFont& font) {
    CZelControl::setFont(name, font);
    if (CTreeCtrlWnd* window = Window())
        if (const QFont* qfont = m_font.toCFont()) window->setFont(*qfont);
}

// ---- static items ----

QTreeWidgetItem* CZelTreeCtrl::InsertItem(QTreeWidgetItem* parent, const std::string& text,
                                          const std::string& key) {
    CTreeCtrlWnd* window = Window();
    auto* item = new QTreeWidgetItem(QStringList(zel::ToQString(text)));
    item->setIcon(0, window->m_icon);
    if (!key.empty()) item->setData(0, Qt::UserRole, QByteArray::fromStdString(key));
    if (parent)
        parent->addChild(item);
    else
        window->addTopLevelItem(item);
    return item;
}

QTreeWidgetItem* CZelTreeCtrl::BuildLine(QTreeWidgetItem* parent, int index, const std::string& otherText) {
    const std::string& line = m_arrLines[static_cast<size_t>(index)];
    const std::string type = LineType(line);
    if (type == "NORMAL") return InsertItem(parent, LineText(line), {});
    if (type == "FORMVAR") {
        RegisterGroup(LineText(line), parent);
        return nullptr;
    }
    if (type == "FILE") return nullptr;
    return InsertItem(parent, otherText, {});
}

int CZelTreeCtrl::BuildTree(QTreeWidgetItem* parent, int first, int level) {
    const int count = static_cast<int>(m_arrLines.size());
    QTreeWidgetItem* last = BuildLine(parent, first, {});
    std::string previous = LineText(m_arrLines[static_cast<size_t>(first)]);
    int index = first + 1;
    while (index < count) {
        const int depth = m_arrDepths[static_cast<size_t>(index)];
        if (depth < level) return index;
        if (depth > level) {
            index = BuildTree(last, index, level + 1);
            continue;
        }
        if (QTreeWidgetItem* item = BuildLine(parent, index, previous)) last = item;
        previous = LineText(m_arrLines[static_cast<size_t>(index)]);
        ++index;
    }
    return index;
}

void CZelTreeCtrl::RegisterGroup(const std::string& text, QTreeWidgetItem* parent) {
    std::vector<std::string> parts;
    CtrlCommon::StrSplit(parts, text, ",");
    if (parts.size() < 3) return;
    const size_t dot = parts[0].find('.');
    if (dot == std::string::npos || dot == 0) return;
    CGroup& group = m_mapGroups[parts[0].substr(0, dot)];
    group.m_bAtRoot = parent == nullptr;
    group.m_parent = parent ? QPersistentModelIndex(Window()->IndexOf(parent)) : QPersistentModelIndex();
    group.m_info = CItemFormVarInfo{parts[0], parts[1], parts[2]};
}

// ---- variable items ----

std::string CZelTreeCtrl::ItemData(const QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole).toByteArray().toStdString() : std::string();
}

QTreeWidgetItem* CZelTreeCtrl::FindItemByData(const std::string& key) const {
    CTreeCtrlWnd* window = Window();
    if (!window || key.empty()) return nullptr;
    for (QTreeWidgetItemIterator it(window); *it; ++it)
        if (zel::EqualNoCase(ItemData(*it), key)) return *it;
    return nullptr;
}

std::string CZelTreeCtrl::ShownText(const std::string& key, const std::string& text) const {
    return m_bAdminMode ? "(" + key + ") " + text : text;
}

CZelTreeCtrl::CGroup* CZelTreeCtrl::CurrentGroup() {
    if (m_strFirstLoad.empty()) return nullptr;
    auto it = m_mapGroups.find(m_strFirstLoad);
    return it == m_mapGroups.end() ? nullptr : &it->second;
}

bool CZelTreeCtrl::GroupParent(const CGroup& group, QTreeWidgetItem*& parent) const {
    parent = nullptr;
    if (group.m_bAtRoot) return true;
    if (!group.m_parent.isValid()) return false;
    parent = Window()->ItemOf(group.m_parent);
    return parent != nullptr;
}

void CZelTreeCtrl::Update() {
    // Every refresh takes the palette's table colours, whatever BACKCOLOR said.
    m_clrBack = PaletteAsDirect(8);
    ApplyColors();
    CTreeCtrlWnd* window = Window();
    if (!window || (m_nLoadCount > 0 && !m_bUpdateEnable)) return;
    auto group = m_mapGroups.begin();
    while (group != m_mapGroups.end() && !zel::EqualNoCase(group->first, m_strFirstLoad))
        ++group;
    QTreeWidgetItem* parent = nullptr;
    // A group whose parent item was deleted meanwhile has no place in the tree any more.
    if (group != m_mapGroups.end() && GroupParent(group->second, parent)) {
        const QSignalBlocker quiet(window);
        if (parent)
            qDeleteAll(parent->takeChildren());
        else
            window->clear();
        m_strFirstLoad = group->first;
        const CItemFormVarInfo& info = group->second.m_info;
        IZelFormVar* keys = m_pForm ? m_pForm->GetFormVar(info.m_strKeyVar.c_str()) : nullptr;
        IZelFormVar* texts = m_pForm ? m_pForm->GetFormVar(info.m_strTextVar.c_str()) : nullptr;
        IZelFormVar* parents = m_pForm ? m_pForm->GetFormVar(info.m_strParentVar.c_str()) : nullptr;
        if (keys && texts && parents) {
            const int size = keys->GetSize();
            for (int i = 0; i < size; ++i) {
                const std::string key = keys->GetStr(i);
                QTreeWidgetItem* under = FindItemByData(parents->GetStr(i));
                InsertItem(under ? under : parent, ShownText(key, texts->GetStr(i)), key);
            }
        }
    }
    ++m_nLoadCount;
    window->viewport()->update();
}

void CZelTreeCtrl::setInsertItem(const std::string&, const std::string& argument) {
    std::vector<std::string> args;
    if (CUtilLib::GetArgs(argument, args) != 3) return;
    const CGroup* group = CurrentGroup();
    if (!group || !m_pForm || !Window()) return;
    IZelFormVar* keys = m_pForm->GetFormVar(group->m_info.m_strKeyVar.c_str());
    IZelFormVar* texts = m_pForm->GetFormVar(group->m_info.m_strTextVar.c_str());
    IZelFormVar* parents = m_pForm->GetFormVar(group->m_info.m_strParentVar.c_str());
    if (!keys || !texts || !parents) return;
    const std::string& text = args[0];
    const std::string& key = args[1];
    const std::string& parentKey = args[2];
    keys->SetStr(key, keys->GetSize());
    texts->SetStr(text, texts->GetSize());
    parents->SetStr(parentKey, parents->GetSize());
    InsertItem(FindItemByData(parentKey), ShownText(key, text), key);
}

namespace {
// The first element of the variable equal to key without regard to case; -1 when none.
int FindElement(IZelFormVar& variable, const std::string& key) {
    const int size = variable.GetSize();
    for (int i = 0; i < size; ++i)
        if (zel::EqualNoCase(variable.GetStr(i), key)) return i;
    return -1;
}
} // namespace

void CZelTreeCtrl::setDeleteItem(const std::string&, const std::string& key) {
    const CGroup* group = CurrentGroup();
    if (key.empty() || !group || !m_pForm) return;
    IZelFormVar* keys = m_pForm->GetFormVar(group->m_info.m_strKeyVar.c_str());
    IZelFormVar* texts = m_pForm->GetFormVar(group->m_info.m_strTextVar.c_str());
    IZelFormVar* parents = m_pForm->GetFormVar(group->m_info.m_strParentVar.c_str());
    if (!keys || !texts || !parents || keys->GetSize() == 0) return;
    const int index = FindElement(*keys, key);
    QTreeWidgetItem* item = index < 0 ? nullptr : FindItemByData(key);
    if (!item) return;
    delete item;
    keys->RemoveAt(index);
    texts->RemoveAt(index);
    parents->RemoveAt(index);
}

void CZelTreeCtrl::setChangeItem(const std::string&, const std::string& argument) {
    std::vector<std::string> args;
    if (CUtilLib::GetArgs(argument, args) != 2 || args[1].empty()) return;
    const CGroup* group = CurrentGroup();
    if (!group || !m_pForm) return;
    IZelFormVar* keys = m_pForm->GetFormVar(group->m_info.m_strKeyVar.c_str());
    IZelFormVar* texts = m_pForm->GetFormVar(group->m_info.m_strTextVar.c_str());
    if (!keys || !texts) return;
    const std::string& text = args[0];
    const std::string& key = args[1];
    const int index = FindElement(*keys, key);
    QTreeWidgetItem* item = index < 0 ? nullptr : FindItemByData(key);
    if (!item) return;
    texts->SetStr(text, index);
    keys->SetStr(key, index);
    item->setText(0, zel::ToQString(ShownText(key, text)));
    item->setData(0, Qt::UserRole, QByteArray::fromStdString(key));
}

void CZelTreeCtrl::setSelectItem(const std::string&, const std::string& argument) {
    std::vector<std::string> args;
    if (CUtilLib::GetArgs(argument, args) != 1 || args[0].empty()) return;
    const CGroup* group = CurrentGroup();
    if (!group || !m_pForm) return;
    IZelFormVar* keys = m_pForm->GetFormVar(group->m_info.m_strKeyVar.c_str());
    IZelFormVar* texts = m_pForm->GetFormVar(group->m_info.m_strTextVar.c_str());
    if (!keys || !texts || FindElement(*keys, args[0]) < 0) return;
    if (QTreeWidgetItem* item = FindItemByData(args[0])) Window()->setCurrentItem(item);
}

// ---- notifications ----

void CZelTreeCtrl::OnSelChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (!current) return;
    const std::string leaf = current->childCount() > 0 ? "Null" : ItemData(current);
    FireEvent("SELCHANGE", OrNull(ItemData(current)) + "," + OrNull(ItemData(previous)) + "," +
                               OrNull(ItemData(current->parent())) + "," + leaf);
}

void CZelTreeCtrl::OnDoubleClick() {
    CTreeCtrlWnd* window = Window();
    QTreeWidgetItem* current = window ? window->currentItem() : nullptr;
    if (!current) return;
    const std::string leaf = current->childCount() > 0 ? "Null" : ItemData(current);
    FireEvent("DBLCLICK", OrNull(ItemData(current)) + "," + OrNull(ItemData(current->parent())) + "," + leaf);
}

void CZelTreeCtrl::OnAdminPress(QTreeWidgetItem* hit, bool onText) {
    CTreeCtrlWnd* window = Window();
    if (!window) return;
    // A press beside an item's label clears the selection.
    if (hit && !onText && window->currentItem()) window->setCurrentItem(nullptr);
    QTreeWidgetItem* selected = window->currentItem();
    if (!selected) {
        FireEvent("LBUTTONDOWN", "Null,Null");
        return;
    }
    const std::string data = ItemData(selected);
    FireEvent("LBUTTONDOWN", data + "," + (hit && hit->childCount() > 0 ? "Null" : data));
}

// ---- properties ----

CFormColor CZelTreeCtrl::getBackColor(const std::string&) const {
    return m_clrBack;
}
void CZelTreeCtrl::setBackColor(const std::string&, const CFormColor& color) {
    m_clrBack = color;
}
std::string CZelTreeCtrl::getItemSet(const std::string&) const {
    return kItemSet;
}
void CZelTreeCtrl::setItemSet(const std::string&, const std::string&) {}

std::string CZelTreeCtrl::getDataItem(const std::string&) const {
    return CtrlCommon::StrJoin(m_arrLines, "^");
}

void CZelTreeCtrl::setDataItem(const std::string& name, const std::string& value) {
    // The name carries the type word and the depth: "DATA[NORMAL,1].ITEM".
    const std::string inside = CtrlCommon::StrWithinBraket(name, '[', ']');
    const size_t comma = inside.find(',');
    if (comma == std::string::npos || comma == 0) return;
    AppendLine(inside.substr(0, comma) + "|" + value, std::atoi(inside.c_str() + comma + 1));
}

void CZelTreeCtrl::AppendLine(const std::string& line, int depth) {
    m_arrLines.push_back(line);
    m_arrDepths.push_back(static_cast<unsigned char>(depth));
    // The lines are written with ITEMSET: a tree that has lines saves them.
    SetAttrFlag(PT_DATASET, "ITEMSET", true);
}

std::string CZelTreeCtrl::getFirstLoad(const std::string&) const {
    return m_strFirstLoad;
}
void CZelTreeCtrl::setFirstLoad(const std::string&, const std::string& value) {
    m_strFirstLoad = value;
}
int CZelTreeCtrl::getUpdateEnable(const std::string&) const {
    return m_bUpdateEnable;
}
void CZelTreeCtrl::setUpdateEnable(const std::string&, int value) {
    m_bUpdateEnable = value;
}
int CZelTreeCtrl::getAdminMode(const std::string&) const {
    return m_bAdminMode;
}
void CZelTreeCtrl::setAdminMode(const std::string&, int value) {
    m_bAdminMode = value;
}

// ---- persistence ----

bool CZelTreeCtrl::ReadDataHook(const CXMLNode& node) {
    if (node.GetType() != CXMLNode::Element || strcasecmp(node.GetName().c_str(), "DATA") != 0) return false;
    for (CXMLNode child = node.GetFirstChild(); child; child = child.GetNextSibling()) {
        if (child.GetType() == CXMLNode::Comment) continue;
        if (child.GetType() != CXMLNode::Element) {
            NoteControlFault(m_pForm, "ZelTreeCtrl DATA must has more than one attribute.");
            continue;
        }
        const CXMLNode::Attributes attributes = child.GetAttrs();
        std::string type;
        std::string depth;
        bool hasType = false;
        bool hasDepth = false;
        if (attributes.size() == 2) {
            for (const auto& [name, value] : attributes) {
                if (strcasecmp(name.c_str(), "TYPE") == 0) {
                    type = value;
                    hasType = true;
                } else if (strcasecmp(name.c_str(), "DEPTH") == 0) {
                    depth = value;
                    hasDepth = true;
                }
            }
        } else if (!attributes.empty() && strcasecmp(attributes.front().first.c_str(), "DEPTH") == 0) {
            type = "NORMAL";
            depth = attributes.front().second;
            hasType = hasDepth = true;
        }
        // Lines and depths stay paired: an element that lacks either gives neither.
        if (hasType && hasDepth) AppendLine(type + "|" + child.GetText(), std::atoi(depth.c_str()));
    }
    // The base sees the element too (no property has its name).
    return false;
}

bool CZelTreeCtrl::WriteDataHook(std::ostream& file, const CBaseProperty& property, int depth) {
    const std::string& name = property.GetName();
    if (name.find("DATA.") != std::string::npos) return true;
    if (name != "ITEMSET") return false;
    CXMLData::WriteAttrStr(file, "ITEMSET", "HEHE!!", depth);
    CXMLData::WriteNodeStart(file, depth, "DATA");
    for (size_t i = 0; i < m_arrLines.size(); ++i) {
        const std::string type = LineType(m_arrLines[i]);
        CXMLData::Attributes attributes;
        if (type != "NORMAL") attributes.emplace_back("TYPE", type);
        attributes.emplace_back("DEPTH", std::to_string(m_arrDepths[i]));
        CXMLData::WriteHeader(file, depth + 1, 0, "ITEM", attributes);
        const size_t bar = m_arrLines[i].find('|');
        CXMLData::WriteWide(
            file, CXMLData::Escape(bar == std::string::npos ? std::string() : m_arrLines[i].substr(bar + 1)));
        CXMLData::WriteNodeEnd(file, 0, "ITEM");
    }
    CXMLData::WriteNodeEnd(file, depth, "DATA");
    return true;
}

ZEL_CTRLS_FACTORY(ZelTreeCtrl, CZelTreeCtrl)
