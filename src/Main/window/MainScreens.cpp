// Opening screens in the main window: menu nodes under the window limit and the per-screen
// count, screens by code, frames found again on the current virtual screen; menu commands and
// the main window's keys.
#include "Main/window/MainFrame.h"

#include "IZelForm.h"
#include "IZelMainFrame.h"
#include "IZelMenu.h"
#include "IZelReplaceMgr.h"
#include "Main/screens/ChildFrame.h"
#include "Main/screens/DeskTopChild.h"
#include "PelionMessages.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/text/LiteralText.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/files/ZelPath.h"
#include "ZelCommon/xml/XMLNode.h"
#include "ZelCommon/xml/XMLParser.h"
#include "ZelQtKey.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <strings.h>

bool CMainFrame::WindowLimit() {
    const zel::HWND oldest = m_vscreens.GetVFormOrder(0);
    if (oldest && m_vscreens.GetVFormOrderSize() >= m_nWindowLimit) {
        if (m_userInfo.m_nLoginKind == 2) {
            char text[256];
            std::snprintf(text, sizeof text,
                          Big5("您開啟視窗數已超過%d個,請關閉部份視窗,才能開啟新畫面,謝謝.").c_str(),
                          m_nWindowLimit);
            CPrompt::Show(text);
            return false;
        }
        if (CChildFrame* frame = CChildFrame::FromHwnd(oldest)) frame->close();
        // The frame leaves the order when it is deleted; the limit counts it out now.
        m_vscreens.DelVFormOrder(oldest);
    }
    return true;
}

bool CMainFrame::CountAllows(ZelMenu* node) {
    if (!node->m_bMulti || node->m_nOpenCnt <= 0) return true;
    if (m_vscreens.CheckOpenFormCnt(node->m_strTRCode, node->m_nOpenCnt)) return true;
    // The limit is the screen's own, set in the menu data; what the user can do is close one.
    char text[512];
    std::snprintf(text, sizeof text,
                  Big5("為提升使用效能，[%s]畫面最多可同時開啟 %d 個。\r\n請先關閉一個[%s]畫面，再開啟新的。")
                      .c_str(),
                  node->m_strTRCode.c_str(), node->m_nOpenCnt, node->m_strTRCode.c_str());
    CPrompt::Show(text);
    return false;
}

CChildFrame* CMainFrame::OpenNodeFrame(ZelMenu* node, bool newFrame, int openType,
                                       const std::function<void(IZelForm&)>& beforeLoad) {
    CChildFrame* frame = nullptr;
    if (!newFrame) frame = FindOpenFrame(node);
    if (frame) {
        frame->ActivateFrame(zel::SW_SHOW);
    } else {
        frame = CreateScreenFrame(node, m_nCurrentVScreen, openType, "-1");
    }
    if (IZelForm* form = frame ? frame->GetForm() : nullptr) {
        if (beforeLoad) beforeLoad(*form);
        form->RunOnLoad();
    }
    return frame;
}

bool CMainFrame::OpenMenuNode(ZelMenu* node, bool checkOnly) {
    if (!WindowLimit()) return false;
    if (checkOnly || !node) return true;
    if (node->m_bMulti) {
        if (!CountAllows(node)) return false;
        return OpenNodeFrame(node, true, 0) != nullptr;
    }
    return OpenNodeFrame(node, false, 0) != nullptr;
}

IZelForm* CMainFrame::OpenScreen(const std::string& code, const std::vector<std::string>* args, int countCheck) {
    IZelMenu* menu = MainMenu();
    ZelMenu* node = menu ? menu->GetMenuItemByCode(code) : nullptr;
    if (!node) {
        CPrompt::Show(Big5("找不到所輸入的代碼 : ") + code);
        return nullptr;
    }
    const bool multi = node->m_bMulti && countCheck;
    if (multi && !CountAllows(node)) return nullptr;
    CChildFrame* frame = OpenNodeFrame(node, multi, 0, [args](IZelForm& form) {
        if (args) form.SetFormArg(*args);
    });
    return frame ? frame->GetForm() : nullptr;
}

void CMainFrame::OpenClientScreen(const std::string& code) {
    if (ProcessVersion(CEnvMgr::GetFormDir() + "/" + code + ".fgx") > 0) OpenScreen(code, nullptr, 0);
}

void CMainFrame::OnOpenScreenCode(const std::string& code) {
    if (ZelMenu* first = m_userCodeMgr.GetUserTabGrpItem(code)) {
        // A user tab group opens as tabs; a staff user at the window limit is told and gets none.
        if (!OpenMenuNode(first, true)) return;
        if (CChildFrame* frame = CreateScreenFrame(first, m_nCurrentVScreen, 1, "-1"))
            if (IZelForm* form = frame->GetForm()) form->RunOnLoad();
        return;
    }
    if (CUserLayoutItem* group = m_userCodeMgr.GetLayoutGrpItem(code)) {
        OpenLayoutGroup(*group);
        return;
    }
    IZelMenu* menu = MainMenu();
    ZelMenu* node = menu ? menu->GetMenuItemByCode(code) : nullptr;
    if (!node) {
        CPrompt::Show(Big5("找不到所輸入的代碼"));
        return;
    }
    OpenMenuNode(node);
}

void CMainFrame::OpenLayoutGroup(const CUserLayoutItem& group) {
    IZelMenu* menu = MainMenu();
    for (int i = 0; i < group.GetUserLayOutGrpSize(); ++i) {
        const CLayoutForm* item = group.GetUserLayoutGrpItem(i);
        ZelMenu* node = item && menu ? menu->GetMenuItemByCode(item->m_strTRCode) : nullptr;
        if (!node) continue;
        // Told once at the limit: the rest of the group does not open either.
        if (!WindowLimit()) return;
        CChildFrame* frame = CreateScreenFrame(node, m_nCurrentVScreen, item->m_nUserTab, "-1");
        if (!frame) continue;
        if (IZelForm* form = frame->GetForm()) form->RunOnLoad();
        m_layoutMgr.ChangeChildPlacement(frame, item->m_placement, item->m_nPinned, item->m_nZoom);
    }
}

void CMainFrame::OpenToolBarItem(ZelToolBar* item) {
    if (!item) return;
    ZelMenu* node = item->m_pMenu;
    if (!node) {
        if (item->m_strTRCode.empty())
            CPrompt::Show(Big5("找不到所輸入的代碼"));
        else
            OnOpenScreenCode(item->m_strTRCode);
        return;
    }
    // As a screen opened by code with the count check: an open single-instance screen is
    // brought forward and takes the value again.
    if (node->m_bMulti && !CountAllows(node)) return;
    OpenNodeFrame(node, node->m_bMulti != 0, 0, [item](IZelForm& form) {
        if (!item->m_strProp.empty()) form.SetProperty(item->m_strProp, item->m_strValue);
    });
}

CChildFrame* CMainFrame::CreateScreenFrame(ZelMenu* node, int vscreen, int openType, const std::string& key) {
    IZelMenu* menu = MainMenu();
    if (!node || !menu) return nullptr;
    if (menu->IsLocalScreenCode(node->m_strTRCode)) {
        // A screen the user designed: its file names the caption and must be among the forms.
        const std::string path = CEnvMgr::GetFormDir() + "/" + node->m_strTRCode + ".fgx";
        CXMLParser parser;
        if (!parser.Open(path, false)) {
            CPrompt::Show("File Open Error " + path);
            return nullptr;
        }
        const CXMLNode root = parser.GetRoot();
        if (!root || strcasecmp(root.GetName().c_str(), "FORM") != 0) return nullptr;
        if (const CXMLNode caption = CXMLParser::FindNodeByTag(root, "USERCAPTION"))
            node->m_strName = caption.GetText();
        bool found = false;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(CEnvMgr::GetFormDir(), error))
            if (entry.path().extension() == ".fgx" && entry.path().stem() == node->m_strTRCode) found = true;
        if (!found) {
            CPrompt::Show(Big5("請顯示無比畫面編號"));
            return nullptr;
        }
    } else if (node->m_nType == ZM_FORM && node->m_strFile.ends_with(".xml")) {
        // Asked before the frame exists, so that a form that cannot be had opens no empty frame.
        const std::string packed = node->m_strFile.substr(0, node->m_strFile.size() - 4) + ".fgx";
        if (!CZelPath::Exists(packed) && ProcessVersion(packed) <= 0) return nullptr;
    }
    if (!menu->IsItemAllowed(node)) return nullptr;
    auto* frame = new CChildFrame(this);
    frame->SetMainProc(this);
    frame->SetReplaceMgr(m_pReplaceMgr);
    frame->SetVScreenNum(vscreen);
    frame->SetMenuNode(node);
    frame->SetOpenType(openType);
    if (!frame->LoadFrame(m_pMdiArea)) return nullptr;
    PlaceOnDesk(frame);
    if (!m_bLinkUp) TellLinkState(*frame);
    if (m_bActTabEnabled) AddActTab(frame->GetHwnd(), vscreen);
    m_vscreens.AddVFormOrder(frame->GetHwnd());
    m_vscreens.SaveVFormInfos(frame->GetHwnd(), key);
    // A new screen is the active one, in front of the others, however it was opened.
    frame->ActivateFrame(zel::SW_SHOW);
    if (m_pReplaceMgr && m_pReplaceMgr->IsRunReplace()) {
        frame->SetVScreenNum(m_pReplaceMgr->GetCurDtVScr());
        frame->MoveToDesktopScreen();
    }
    return frame;
}

void CMainFrame::PlaceOnDesk(CChildFrame* frame) {
    if (frame->isMaximized()) return;
    constexpr int kStep = 24;
    constexpr int kSteps = 8;
    int others = 0;
    for (QMdiSubWindow* child : m_pMdiArea->subWindowList())
        others += child != frame && child->isVisible() && !child->isMinimized();
    // The desk's visible part, in the coordinates its screens are placed in; a screen larger
    // than it starts at its corner and the desk scrolls to the rest.
    const QRect desk = m_pMdiArea->viewport()->rect();
    const int step = kStep * (others % kSteps);
    const int x = std::max(0, std::min(step, desk.width() - frame->width()));
    const int y = std::max(0, std::min(step, desk.height() - frame->height()));
    frame->move(x, y);
}

CChildFrame* CMainFrame::FindOpenFrame(ZelMenu* node) {
    // The screen last active records where it is; with no screen active (the main window in the
    // background) the open screens are still looked through.
    QMdiSubWindow* current = m_pMdiArea->currentSubWindow();
    if (CZelScreenFrame* currentFrame = current ? CZelScreenFrame::FromWidget(current) : nullptr) {
        m_vscreens.OnVirtualScreen(m_nCurrentVScreen, currentFrame->GetFrameHwnd());
        m_vscreens.SaveVFormInfos(currentFrame->GetFrameHwnd(), "-1");
    }
    const zel::HWND window = m_vscreens.FindScreenOfVFormItem(node->m_strTRCode, m_nCurrentVScreen);
    for (QMdiSubWindow* child : m_pMdiArea->subWindowList())
        if (auto* frame = dynamic_cast<CChildFrame*>(child); frame && window && frame->GetHwnd() == window)
            return frame;
    return nullptr;
}

void CMainFrame::FindOpenForms(const std::string& code, std::vector<IZelForm*>& forms) {
    for (QMdiSubWindow* child : m_pMdiArea->subWindowList(QMdiArea::ActivationHistoryOrder)) {
        auto* frame = dynamic_cast<CChildFrame*>(child);
        IZelForm* form = frame ? frame->GetForm() : nullptr;
        if (form && strcasecmp(form->GetFormCode().c_str(), code.c_str()) == 0) forms.push_back(form);
    }
}

void CMainFrame::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event->key() == Qt::Key_F5 && shift) {
        m_nBusState = m_nBusState == 0 ? 1 : 0;
        const std::string text = std::to_string(m_nBusState);
        if (m_hCommWnd) SendToComm(PT_BUS_SWITCH, std::string_view(text.c_str(), 2), 0);
        return;
    }
    if (event->key() == Qt::Key_F1 && !shift) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", GetHwnd());
        setWindowTitle(QString::fromUtf8("ZeltaＴ ") + QString::fromLatin1(hex));
        QApplication::clipboard()->setText(QString::fromLatin1(hex));
        return;
    }
    if (event->key() == Qt::Key_Home && !shift) {
        if (IZelToolBar* bar = m_pZelMainFrame ? m_pZelMainFrame->GetToolBar(0) : nullptr)
            bar->FocusTRCombo();
        return;
    }
    if (m_pZelMainFrame) {
        zel::MSG msg;
        msg.hwnd = GetHwnd();
        msg.message = zel::WM_KEYDOWN;
        msg.wParam = static_cast<uint64_t>(
            zel::QtKeyToVirtualKey(event->key(), event->modifiers() & Qt::KeypadModifier));
        if (m_pZelMainFrame->PreTranslateMessage(&msg)) return;
    }
    QMainWindow::keyPressEvent(event);
}
