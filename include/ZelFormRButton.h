#pragma once
// For the windows that host a form (the main program's screen view, the form dialogs): a
// right-button release on the host or on any widget inside it reaches the form as WM_RBUTTONUP
// with the screen point, so the form opens its own menu or tells the control's script. Hosts
// call it from an application event filter.

#include "IZelForm.h"
#include "ZelMsg.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace zel {

// True when the event was a right-button release inside the host that the form used.
inline bool HandRightButtonToForm(QWidget& host, QObject* watched, QEvent* event, IZelForm& form) {
    if (event->type() != QEvent::MouseButtonRelease || !watched->isWidgetType()) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    if (mouse->button() != Qt::RightButton || (widget != &host && !host.isAncestorOf(widget))) return false;
    const QPoint global = mouse->globalPosition().toPoint();
    // Only the deepest widget under the cursor: the release bubbles up to its parents.
    if (widget->childAt(widget->mapFromGlobal(global))) return false;
    MSG msg;
    msg.message = WM_RBUTTONUP;
    msg.pt = {global.x(), global.y()};
    return form.PreTranslateMessage(&msg) != 0;
}

} // namespace zel
