#pragma once
// Dropped data on its way to a form: sent to every window below the host window of the
// dragging control; the form window among them hands it to its controls.

#include "IZelControl.h"

#include <QEvent>

// Set to true on a window that hosts forms (a sub-form control, a screen frame) so that drops
// from inside it stay inside it; dialogs and MDI sub-windows are hosts by their class.
inline constexpr const char* kDropHostProperty = "zelDropHost";

class CCtrlDropEvent : public QEvent {
public:
    // message: UM_CTRL_DROP_DATA or UM_CTRL_DROP_DATA_EX.
    CCtrlDropEvent(unsigned message, CDndData& data)
        : QEvent(EventType()), m_nMessage(message), m_data(data) {}

    static QEvent::Type EventType() {
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    unsigned Message() const { return m_nMessage; }
    CDndData& Data() const { return m_data; }

private:
    unsigned m_nMessage;
    CDndData& m_data;
};
