#pragma once
// What the screen containers (the sub-form control and the dynamic tab form control) share:
// making and releasing an embedded screen through the form main frame in pairs, opening it from
// its menu node into its host window, routing FORM.control.property names into it, relaying
// drops and drawing the container's border.

#include "IZelControl.h"
#include "ZelCommon/paint/ColorRef.h"

#include <QPointer>

#include <functional>
#include <string>

class CZelFormWnd;
class IZelForm;
class IZelMainFrame;
class IZelScript;
class QPainter;
class QRect;
class QWidget;
struct ZelMenu;

namespace embed {

// One embedded screen: its form and its engine, made and released together.
struct CScreen {
    IZelForm* form = nullptr;
    IZelScript* script = nullptr;
};

// The main-menu node of a screen code, or null (no frame, no menu, or an unknown code).
ZelMenu* MenuNode(IZelMainFrame* frame, const std::string& code);

// Form and engine from the frame, bound to each other, to the host window and to the
// container (the screen's base control). Either may be null when its module is missing.
CScreen MakeScreen(IZelMainFrame& frame, IZelControl& container, CZelFormWnd& host);
// The form's close event (when asked), its controls cleared, then form and engine back to the
// frame and the host window deleted. The screen and the host are empty afterwards. Under a
// running script call, which may still hold the form, its variables or its controls, the host is
// hidden and taken out of the container and the form unregistered at once; the rest follows once
// no call runs.
void ReleaseScreen(IZelMainFrame* frame, CScreen& screen, QPointer<CZelFormWnd>& host, bool runOnClose);

// Opens the screen of the node into the host window: the file, the form fitted to the host at
// the container's scale, the load event, then the host form's font offset. The Open result; 0
// without a node (after the box "Cannot find menu " + code) or without a form.
int OpenScreen(IZelForm& form, ZelMenu* node, const std::string& code, CZelFormWnd& host, double xScale,
               double yScale, IZelForm* hostForm);

// The screen's BACKCOLOR as a colour.
COLORREF ScreenBackColor(IZelForm& form);

// The container's font offset changed by offset: the screen's own offset follows.
void FollowFontOffset(IZelForm& form, int offset);

// A name "FORM.<control>.<property>" (prefix as written) runs op on that control of the screen
// with the property name; result is op's answer, or false without a screen or such a control
// (the box "<control> : cannot find control"). False when the name is not such a path.
bool RouteToScreen(IZelForm* screen, const std::string& name,
                   const std::function<bool(IZelControl&, const std::string&)>& op, bool& result);

// Hands dropped data to the screen of the host window once per code: lastCode keeps the code
// last relayed (compared without case), and an Enter key follows the data so that the screen
// acts on it.
void RelayDrop(CDndData& data, std::string& lastCode, QWidget& host);

// The container's border on its client rectangle: 0 line (width nested rectangles in colour),
// 1 etched, anything else nothing.
void DrawBorder(QPainter& painter, const QRect& client, int type, int width, COLORREF colour);

// A length of the container's double geometry as the windows take it.
inline int Extent(double from, double to) {
    return static_cast<int>(to - from + 0.0001);
}

} // namespace embed
