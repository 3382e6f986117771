#include "LayoutMgr.h"

#include "IZelChildProc.h"
#include "IZelControl.h"
#include "IZelChildView.h"
#include "IZelForm.h"
#include "IZelMainFrame.h"
#include "IZelMenu.h"
#include "../screens/VScreenMgr.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/FileBytes.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/xml/XMLData.h"
#include "ZelCommon/xml/XMLParser.h"
#include "ZelCommon/files/ZelPath.h"
#include "../screens/ZelScreenFrame.h"
#include "ZelUserInfo.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <strings.h>

namespace {

constexpr uint32_t kOfflineStart = 0x40000000u;
constexpr const char* kShowCmdWords[] = {"HIDE",           "SHOWNORMAL", "SHOWMINIMIZED", "SHOWMAXIMIZED",
                                         "SHOWNOACTIVATE", "SHOW",       "MINIMIZE",      "SHOWMINNOACTIVE",
                                         "SHOWNA",         "RESTORE"};

bool Is(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

std::string YesNo(int flag) {
    return flag ? "Y" : "N";
}

// The application's main window: the one top-level QMainWindow of the program.
QMainWindow* AppMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(widget)) return main;
    return nullptr;
}

// The main window's active MDI screen frame, or null.
CZelScreenFrame* ActiveScreenFrame(QMainWindow* main) {
    auto* area = main ? qobject_cast<QMdiArea*>(main->centralWidget()) : nullptr;
    QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
    return active ? CZelScreenFrame::FromWidget(active) : nullptr;
}

void ApplyShowCmd(QWidget& window, int showCmd) {
    switch (showCmd) {
    case zel::SW_HIDE:
        window.hide();
        break;
    case zel::SW_SHOWMAXIMIZED:
        window.showMaximized();
        break;
    case zel::SW_SHOWMINIMIZED:
    case zel::SW_MINIMIZE:
    case 7: // show minimised without activating
        window.showMinimized();
        break;
    default:
        window.showNormal();
        break;
    }
}

void WriteForm(std::ostream& file, const CLayoutForm& form) {
    CXMLData::WriteHeader(file, 2, 1, "FORM",
                          {{"TRCODE", form.m_strTRCode},
                           {"CMD", CLayoutMgr::MakeStrShowCmdID(static_cast<unsigned>(form.m_placement.showCmd))},
                           {"USERTAB", YesNo(form.m_nUserTab)},
                           {"ZOOM", std::to_string(form.m_nZoom)},
                           {"PinPressed", YesNo(form.m_nPinned)},
                           {"OpenSeq", form.m_strOpenSeq}});
    CXMLData::WriteString(file, CXMLData::TabStr(3));
    CXMLData::WriteAttrRect(file, "RECT", form.m_placement.rcNormalPosition);
    CXMLData::WriteNodeEnd(file, 2, "FORM");
}

std::string UserFile(const std::string& name) {
    return CEnvMgr::GetDataUserDir() + "/" + name;
}

} // namespace

CLayoutMgr::~CLayoutMgr() = default;

void CLayoutMgr::SetZelMainFrame(IZelMainFrame* mainFrame) {
    m_pMainFrame = mainFrame;
    IZelMainProc* mainProc = mainFrame ? mainFrame->GetMainProc() : nullptr;
    m_pScreenMgr = mainProc ? mainProc->GetVScreenMgr() : nullptr;
}

void CLayoutMgr::SetVirtualScreenNum() {
    if (m_pMainFrame && m_pScreenMgr) m_nLastActScreenNum = m_pScreenMgr->getVSelectNum();
}

bool CLayoutMgr::Open(const std::string& name, int mode) {
    const std::string path = UserFile(name);
    if (mode == GROUPS) {
        m_strGroupPath = path;
    } else if (mode == RECOVERY) {
        if (!m_bReadGuard) return false;
        m_strRecoveryPath = path;
    }
    std::string readPath = path;
    const bool exists = CZelPath::Exists(path);
    if (!exists) {
        if (mode != RECOVERY || name.size() < 4) return false;
        readPath = CEnvMgr::GetDataDir() + "/" + name.substr(0, name.size() - 4) + ".fgx";
        // Without a default either, the client starts with no screens, quietly.
        if (!CZelPath::Exists(readPath)) {
            m_bReadGuard = false;
            return false;
        }
    }
    m_bReadGuard = false;
    CXMLParser parser;
    if (!parser.OpenNoPrefer(readPath)) {
        // The user's groups are never overwritten unread: the file is moved aside at the next save.
        if (mode == GROUPS && exists) m_bGroupFileUnread = true;
        return false;
    }
    ReadXML(parser.GetRoot(), nullptr);
    if (mode == RECOVERY) m_nLastActFormShowCmd = FindFormShowCmd(m_strLastActForm);
    return true;
}

void CLayoutMgr::ReadXML(const CXMLNode& node, CUserLayoutItem* group) {
    // Screens without a sequence are numbered per code under their parent element.
    std::map<std::string, int> seen;
    for (const CXMLNode& child : node.ChildElements()) {
        const std::string name = child.GetName();
        std::unique_ptr<CUserLayoutItem> made;
        if (Is(name, "CURRENTSCREEN")) {
            m_nLastActScreenNum = std::atoi(child.GetText().c_str());
        } else if (Is(name, "MAINPOS")) {
            const CXMLNode::Attributes attributes = child.GetAttrs();
            if (!attributes.empty() && Is(attributes[0].first, "CMD"))
                m_nMainShowCmd = static_cast<int>(MakeShowCmdID(attributes[0].second));
            const std::vector<CXMLNode> children = child.GetChildElements();
            if (!children.empty() && Is(children[0].GetName(), "RECT")) {
                CXMLData::ReadAttrRect(children[0], m_rcMain);
                // A rectangle without area would make a window no one can see.
                m_bMainRectRead = m_rcMain.Width() > 0 && m_rcMain.Height() > 0;
            }
        } else if (Is(name, "LASTACTFORM")) {
            m_strLastActForm = child.GetText();
        } else if (Is(name, "LAYOUT")) {
            for (const auto& [attribute, value] : child.GetAttrs()) {
                if (Is(attribute, "SCREENNUM")) {
                    m_nSelectScreenNum = std::atoi(value.c_str());
                } else if (Is(attribute, "TRCODE")) {
                    made = std::make_unique<CUserLayoutItem>();
                    made->SetUserLayoutItemCode(value);
                } else if (Is(attribute, "NAME") && made) {
                    made->SetUserLayoutItemName(value);
                }
            }
        } else if (Is(name, "FORM")) {
            CLayoutForm form;
            bool hasSeq = false;
            for (const auto& [attribute, value] : child.GetAttrs()) {
                if (Is(attribute, "TRCODE")) {
                    form.m_strTRCode = value;
                } else if (Is(attribute, "CMD")) {
                    form.m_placement.showCmd = static_cast<int>(MakeShowCmdID(value));
                } else if (Is(attribute, "USERTAB")) {
                    form.m_nUserTab = Is(value, "Y") ? 1 : 0;
                } else if (Is(attribute, "ZOOM")) {
                    form.m_nZoom = std::atoi(value.c_str());
                } else if (Is(attribute, "PinPressed")) {
                    form.m_nPinned = Is(value, "Y") ? 1 : 0;
                } else if (Is(attribute, "OpenSeq")) {
                    form.m_strOpenSeq = value;
                    hasSeq = true;
                }
            }
            const std::vector<CXMLNode> children = child.GetChildElements();
            if (!children.empty() && Is(children[0].GetName(), "RECT"))
                CXMLData::ReadAttrRect(children[0], form.m_placement.rcNormalPosition);
            const int count = ++seen[form.m_strTRCode];
            if (!hasSeq) form.m_strOpenSeq = std::to_string(count);
            if (group) {
                group->AddUserLayoutGrpItem(form.m_strTRCode, form.m_placement, form.m_nUserTab, form.m_nPinned,
                                            form.m_strOpenSeq, form.m_nZoom);
            } else if (m_nSelectScreenNum >= 0 && m_nSelectScreenNum < 4) {
                m_arRecovery[static_cast<size_t>(m_nSelectScreenNum)].push_back(
                    std::make_unique<CLayoutForm>(form));
            }
        }
        ReadXML(child, made.get());
        // A group takes its place once it has an element; a later group of the same code replaces it.
        if (made && !child.GetChildElements().empty()) {
            const std::string code = made->GetUserLayoutItemCode();
            m_mapGroups[code] = std::move(made);
        }
    }
}

void CLayoutMgr::Save(int mode) {
    std::string path;
    if (mode == RECOVERY) {
        ZelUserInfo* info = m_pMainFrame ? m_pMainFrame->GetZelUserInfo() : nullptr;
        if (info && (info->m_dwRight[0] & kOfflineStart)) return;
        path = m_strRecoveryPath;
        m_bReadGuard = true;
    } else if (mode == GROUPS) {
        if (m_strGroupPath.empty()) m_strGroupPath = UserFile("ZelLayoutGrp.xml");
        path = m_strGroupPath;
        if (m_bGroupFileUnread && CZelPath::Exists(path)) {
            std::error_code error;
            std::filesystem::rename(CZelPath::Resolve(path), CZelPath::Resolve(path).string() + ".bad", error);
            if (error) {
                CPrompt::Show("File Save Error For Save Layout Screen");
                return;
            }
        }
        m_bGroupFileUnread = false;
    } else {
        return;
    }
    std::ostringstream out;
    WriteXML(out, mode);
    CZelPath::CreateDirectories(CEnvMgr::GetDataUserDir());
    if (path.empty() || !CFileBytes::WriteReplacing(CZelPath::Resolve(path).string(), out.str()))
        CPrompt::Show("File Save Error For Save Layout Screen");
}

void CLayoutMgr::WriteXML(std::ostream& file, int mode) {
    CXMLData::StartUniCode(file);
    CXMLData::WriteString(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    CXMLData::WriteNodeStart(file, 0, "LAYOUTROOT");
    if (mode == RECOVERY && m_pScreenMgr)
        WriteRecovery(file);
    else if (mode == GROUPS)
        WriteGroups(file);
    CXMLData::WriteNodeEnd(file, 0, "LAYOUTROOT");
}

void CLayoutMgr::WriteRecovery(std::ostream& file) {
    QMainWindow* main = AppMainWindow();
    m_nSelectScreenNum = m_pScreenMgr->getVSelectNum();
    if (main) SaveMainPosition(main);
    CXMLData::WriteAttrStr(file, "CURRENTSCREEN", std::to_string(m_nSelectScreenNum), 1);
    CZelScreenFrame* active = ActiveScreenFrame(main);
    if (active && active->m_pMenuNode && !active->GetChildProc()->IsTestRunModeMain())
        CXMLData::WriteAttrStr(file, "LASTACTFORM", active->m_pMenuNode->m_strTRCode, 1);
    CXMLData::WriteAttrHeader(file, 1, "MAINPOS", "CMD", MakeStrShowCmdID(static_cast<unsigned>(m_nMainShowCmd)),
                              true);
    CXMLData::WriteString(file, CXMLData::TabStr(2));
    CXMLData::WriteAttrRect(file, "RECT", m_rcMain);
    CXMLData::WriteNodeEnd(file, 1, "MAINPOS");

    std::string flag8882; // read once, when a screen 8882 is met
    for (int screen = 0; screen < 4; ++screen) {
        std::vector<CZelVFormItem> items;
        m_pScreenMgr->getVFormArray(items, active ? active->GetFrameHwnd() : 0, screen);
        CXMLData::WriteAttrHeader(file, 1, "LAYOUT", "SCREENNUM", std::to_string(screen), true);
        for (const CZelVFormItem& item : items) {
            if (Is(item.getFormTrCode(), "8882")) {
                if (flag8882.empty()) flag8882 = Open8882Flag();
                if (flag8882 == "0") continue;
            }
            CZelScreenFrame* frame = CZelScreenFrame::FromHwnd(item.getFormHandle());
            IZelChildProc* proc = frame ? frame->GetChildProc() : nullptr;
            IZelForm* form = proc ? proc->GetForm() : nullptr;
            if (!form || !form->getSave("SAVE")) continue;
            CLayoutForm entry;
            entry.m_strTRCode = item.getFormTrCode();
            entry.m_placement = item.getFormPlacement();
            entry.m_nUserTab = proc->GetOpenType() != 0;
            entry.m_nZoom = frame->m_nZoomStep;
            entry.m_nPinned = frame->m_bPinned;
            entry.m_strOpenSeq = item.getFormSeq();
            WriteForm(file, entry);
        }
        CXMLData::WriteNodeEnd(file, 1, "LAYOUT");
    }
}

void CLayoutMgr::WriteGroups(std::ostream& file) {
    for (const auto& [code, group] : m_mapGroups) {
        CXMLData::WriteHeader(file, 1, 1, "LAYOUT", {{"TRCODE", code}, {"NAME", group->GetUserLayoutItemName()}});
        for (int i = 0; i < group->GetUserLayOutGrpSize(); ++i)
            WriteForm(file, *group->GetUserLayoutGrpItem(i));
        CXMLData::WriteNodeEnd(file, 1, "LAYOUT");
    }
}

QRect CLayoutMgr::MainRect() const {
    return {m_rcMain.left, m_rcMain.top, m_rcMain.Width(), m_rcMain.Height()};
}

bool CLayoutMgr::RecoveryMainPosition(QRect& geometry) const {
    if (!m_bMainRectRead) return false;
    geometry = MainRect();
    return true;
}

void CLayoutMgr::RecoveryMainPosition() const {
    QMainWindow* main = AppMainWindow();
    if (!main) return;
    const QRect geometry = MainRect();
    // The rectangle is the normal one: it is set in the normal state so that a restore returns to it.
    if (main->isMaximized() || main->isMinimized()) main->showNormal();
    main->setGeometry(geometry);
    ApplyShowCmd(*main, m_nMainShowCmd);
}

void CLayoutMgr::SaveMainPosition(const QWidget* window) {
    if (!window) return;
    if (window->isMinimized())
        m_nMainShowCmd = zel::SW_SHOWMINIMIZED;
    else if (window->isMaximized())
        m_nMainShowCmd = zel::SW_SHOWMAXIMIZED;
    else
        m_nMainShowCmd = zel::SW_SHOWNORMAL;
    QRect normal = window->normalGeometry();
    if (!normal.isValid()) normal = window->geometry();
    m_rcMain = CRect{normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()};
}

int CLayoutMgr::GetMainShowCmd() {
    if (m_nMainShowCmd == zel::SW_SHOWMINIMIZED || m_nMainShowCmd == zel::SW_MINIMIZE) m_nMainShowCmd = zel::SW_SHOW;
    return m_nMainShowCmd;
}

int CLayoutMgr::GetRecoverySizeOfScreen(int screen) const {
    if (screen < 0 || screen >= 4) return -1;
    return static_cast<int>(m_arRecovery[static_cast<size_t>(screen)].size());
}

CLayoutForm* CLayoutMgr::GetRecoveryScreenItem(int screen, int index) const {
    if (index < 0 || index >= GetRecoverySizeOfScreen(screen)) return nullptr;
    return m_arRecovery[static_cast<size_t>(screen)][static_cast<size_t>(index)].get();
}

void CLayoutMgr::ClearRecoveryScreenItem() {
    for (auto& list : m_arRecovery)
        list.clear();
}

void CLayoutMgr::ChangeChildPlacement(CZelScreenFrame* frame, const ZelWindowPlacement& placement, int pinned,
                                      int zoom) const {
    if (!frame) return;
    frame->m_nZoomStep = zoom;
    IZelForm* form = frame->m_pChildView ? frame->m_pChildView->GetForm() : nullptr;
    if (IZelControl* control = form ? form->AsIZelControl() : nullptr) control->FontOffsetChange(2 * zoom);
    frame->m_bPinned = pinned;
    ZelWindowPlacement current = frame->GetPlacement();
    current.showCmd = placement.showCmd;
    current.rcNormalPosition = placement.rcNormalPosition;
    frame->SetPlacement(current);
}

int CLayoutMgr::FindFormShowCmd(const std::string& code) const {
    int showCmd = zel::SW_SHOW;
    for (const auto& list : m_arRecovery)
        for (const auto& form : list)
            if (strcasecmp(form->m_strTRCode.c_str(), code.c_str()) == 0) {
                showCmd = form->m_placement.showCmd;
                break;
            }
    return showCmd;
}

unsigned CLayoutMgr::MakeShowCmdID(const std::string& word) {
    for (unsigned value = 0; value < std::size(kShowCmdWords); ++value)
        if (Is(word, kShowCmdWords[value])) return value;
    return 1;
}

std::string CLayoutMgr::MakeStrShowCmdID(unsigned value) {
    return value < std::size(kShowCmdWords) ? kShowCmdWords[value] : "";
}

std::string CLayoutMgr::Open8882Flag() {
    const std::string path = UserFile("OpenFlag.xml");
    if (!CZelPath::Exists(path)) return "1";
    CXMLParser parser;
    // The reader's own report is not shown: the one message below says what went wrong.
    if (!parser.FindXMLFile(path) || !parser.OpenNoPrefer(path, false)) {
        CPrompt::Show("Open file " + path + " error!");
        return "1";
    }
    const CXMLNode root = parser.GetRoot();
    if (!Is(root.GetName(), "USRDEFDATA")) return "1";
    const CXMLNode item = CXMLParser::FindNodeByTag(CXMLParser::FindNodeByTag(root, "OPEN"), "ITEM");
    return item.GetText() == "0" ? "0" : "1";
}

CLayoutMgr::GroupMap::const_iterator CLayoutMgr::FindGroup(const std::string& code) const {
    for (auto it = m_mapGroups.begin(); it != m_mapGroups.end(); ++it)
        if (strcasecmp(it->first.c_str(), code.c_str()) == 0) return it;
    return m_mapGroups.end();
}

void CLayoutMgr::CreateUserLayoutGrp(const std::string& code, const std::string& name) {
    if (FindGroup(code) != m_mapGroups.end()) return;
    auto group = std::make_unique<CUserLayoutItem>();
    group->SetUserLayoutItemCode(code);
    group->SetUserLayoutItemName(name);
    m_mapGroups[code] = std::move(group);
}

void CLayoutMgr::DeleteUserLayoutGrp(const std::string& code) {
    if (FindGroup(code) != m_mapGroups.end()) m_mapGroups.erase(code);
}

CUserLayoutItem* CLayoutMgr::GetUserLayoutGrp(const std::string& code) const {
    auto found = FindGroup(code);
    return found == m_mapGroups.end() ? nullptr : found->second.get();
}

bool CLayoutMgr::GetUsedLayoutGrp(const std::string& code) const {
    return FindGroup(code) != m_mapGroups.end();
}

std::unique_ptr<std::vector<std::string>> CLayoutMgr::GetUserLayoutGrpList() const {
    if (m_mapGroups.empty()) return nullptr;
    auto codes = std::make_unique<std::vector<std::string>>();
    for (const auto& [code, group] : m_mapGroups)
        codes->push_back(code);
    return codes;
}

std::string CLayoutMgr::GetUserLayoutGrpName(const std::string& code) const {
    const CUserLayoutItem* group = GetUserLayoutGrp(code);
    return group ? group->GetUserLayoutItemName() : std::string();
}

void CLayoutMgr::SetZelToolBarInfo(int value1, int value2) {
    m_arToolBarInfo.push_back(std::make_unique<CToolBarInfo>(value1, value2));
}
