#include "EmbeddedScreen.h"

#include "IZelForm.h"
#include "IZelMainFrame.h"
#include "IZelMenu.h"
#include "ZelCommon/paint/FormColor.h"
#include "ZelCommon/paint/GdiPaint.h"
#include "ZelCommon/script/ScriptCallScope.h"
#include "ZelCommon/text/NoCaseText.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCtrls/base/ControlFault.h"
#include "ZelCtrls/base/CtrlDropEvent.h"
#include "ZelCtrls/base/PropertyText.h"
#include "ZelFormWnd.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include <cstdlib>
#include <utility>

namespace embed {

ZelMenu* MenuNode(IZelMainFrame* frame, const std::string& code) {
    IZelMenu* menu = frame ? frame->GetMainMenu() : nullptr;
    return menu ? menu->GetMenuItemByCode(code) : nullptr;
}

CScreen MakeScreen(IZelMainFrame& frame, IZelControl& container, CZelFormWnd& host) {
    CScreen screen{frame.CreateForm(), frame.CreateZelScript()};
    host.SetForm(screen.form);
    if (screen.form) {
        screen.form->Init(&frame, screen.script, frame.GetZelRealtime(), &frame.GetControlInfo());
        screen.form->SetBaseCtrl(&container);
    }
    return screen;
}

void ReleaseScreen(IZelMainFrame* frame, CScreen& screen, QPointer<CZelFormWnd>& host, bool runOnClose) {
    const CScreen closed = std::exchange(screen, CScreen{});
    CZelFormWnd* window = std::exchange(host, nullptr);
    if (window) window->SetForm(nullptr);
    if (closed.form && runOnClose) closed.form->OnClose();
    auto release = [frame, closed, window] {
        if (closed.form) {
            closed.form->ClearAll();
            if (frame) frame->DestroyForm(closed.form);
        }
        if (closed.script && frame) frame->DestroyZelScript(closed.script);
        delete window;
    };
    if (!zel::ScriptCallRunning()) {
        release();
        return;
    }
    if (closed.form) zel::UnregisterClosedForm(*closed.form);
    if (window) {
        // The container may go before the release: the host's controls stay the form's.
        window->hide();
        window->setParent(nullptr);
    }
    zel::ReleaseOutsideScriptCalls(window, release);
}

int OpenScreen(IZelForm& form, ZelMenu* node, const std::string& code, CZelFormWnd& host, double xScale,
               double yScale, IZelForm* hostForm) {
    form.SetZelMenuNode(node);
    if (!node) {
        NoteControlFault(hostForm, "Cannot find menu " + code);
        return 0;
    }
    form.SetFileName(node->m_strFile);
    form.SetFormWindow(&host);
    const int result = form.Open(1);
    // The screen was designed at its own size: it grows or shrinks by what the host has more or
    // less than its rectangle at the container's scale.
    IZelControl* screen = form.AsIZelControl();
    const CRect rect = screen->getRect("RECT");
    const int dx = host.width() - Extent(rect.left * xScale, rect.right * xScale);
    const int dy = host.height() - Extent(rect.top * yScale, rect.bottom * yScale);
    screen->SizeChange(dx, dy);
    form.RunOnLoad();
    std::string offset;
    if (hostForm && hostForm->AsIZelControl()->GetPropA("FONTOFFSET", offset))
        screen->FontOffsetChange(static_cast<int>(std::atol(offset.c_str())));
    return result;
}

COLORREF ScreenBackColor(IZelForm& form) {
    std::string text;
    form.AsIZelControl()->GetPropA("BACKCOLOR", text);
    return CPropertyText<CFormColor>::FromText(text).GetRGBColor();
}

void FollowFontOffset(IZelForm& form, int offset) {
    std::string text;
    IZelControl* screen = form.AsIZelControl();
    if (!screen->GetPropA("FONTOFFSET", text)) return;
    screen->FontOffsetChange(static_cast<int>(std::atol(text.c_str())) - offset);
}

bool RouteToScreen(IZelForm* screen, const std::string& name,
                   const std::function<bool(IZelControl&, const std::string&)>& op, bool& result) {
    static constexpr std::string_view kPrefix = "FORM.";
    if (name.compare(0, kPrefix.size(), kPrefix) != 0) return false;
    const std::string rest = name.substr(kPrefix.size());
    const size_t dot = rest.find('.');
    const std::string control = rest.substr(0, dot);
    const std::string property = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
    result = false;
    if (!screen) return true;
    if (IZelControl* target = screen->GetControl(control.c_str())) {
        result = op(*target, property);
        return true;
    }
    CPrompt::Show(control + " : cannot find control");
    return true;
}

void RelayDrop(CDndData& data, std::string& lastCode, QWidget& host) {
    if (zel::EqualNoCase(lastCode, data.m_strData1)) return;
    lastCode = data.m_strData1;
    CCtrlDropEvent event(UM_CTRL_DROP_DATA, data);
    QCoreApplication::sendEvent(&host, &event);
    QCoreApplication::postEvent(&host, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
}

void DrawBorder(QPainter& painter, const QRect& client, int type, int width, COLORREF colour) {
    CRect rect{client.left(), client.top(), client.left() + client.width(), client.top() + client.height()};
    if (type == 0) {
        for (int i = 0; i < width; ++i) {
            zel::gdi::FrameRect(painter, rect, colour);
            rect = CRect{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
        }
    } else if (type == 1) {
        zel::gdi::Draw3dRect(painter, rect, zel::RGB(0x80, 0x80, 0x80), zel::RGB(0xFF, 0xFF, 0xFF));
        zel::gdi::Draw3dRect(painter, CRect{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1},
                        zel::RGB(0xFF, 0xFF, 0xFF), zel::RGB(0x80, 0x80, 0x80));
    }
}

} // namespace embed
