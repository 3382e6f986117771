#pragma once
// Answering a menu or a dialog that a click opens. Its event loop runs nested inside the click,
// so the answer comes from a timer; the timer looks again until the window shows, however late a
// busy machine shows it, and the test then waits for the answer, never for a time or a number of
// event-loop turns.

#include "ToolRun.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

class CAnswerWhenShown {
public:
    // tryAnswer returns true once it found its window and answered it, false to look again.
    explicit CAnswerWhenShown(std::function<bool()> tryAnswer) : m_try(std::move(tryAnswer)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Stopped while the answer runs: an answer that turns a loop of its own must not be
            // given again inside itself.
            m_timer.stop();
            if (m_try())
                m_answered = true;
            else
                m_timer.start();
        });
        m_timer.start(10);
    }
    CAnswerWhenShown(const CAnswerWhenShown&) = delete;
    CAnswerWhenShown& operator=(const CAnswerWhenShown&) = delete;

    bool Answered() const { return m_answered; }
    // Turns the event loop until the answer has been given; false when it was not within the bound.
    bool Wait(int milliseconds = 60000) const {
        return WaitWithEvents([this] { return m_answered; }, milliseconds);
    }

private:
    std::function<bool()> m_try;
    QTimer m_timer;
    bool m_answered = false;
};

// The popup menu shown, once it can be answered, else null.
// The offscreen platform activates every window it shows, popups too, and that activation is queued
// behind the show. On a busy machine it can arrive after a menu answered at once is gone: it then
// deactivates the window beneath, whose focused control loses the focus and what goes with it (a
// grid's selection). So where the platform does that, a menu is answered once it has the activation,
// as a user's click on it always comes after.
inline QMenu* ShownMenu() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return nullptr;
    if (QGuiApplication::platformName() == "offscreen" && QGuiApplication::focusWindow() != menu->windowHandle())
        return nullptr;
    return menu;
}

// The answer that picks the entry of that text in the popup menu shown, or closes the menu when it
// has none; offered gets the menu's entries.
inline std::function<bool()> PickInMenu(QStringList& offered, const QString& entry) {
    return [&offered, entry] {
        QMenu* menu = ShownMenu();
        if (!menu) return false;
        QAction* wanted = nullptr;
        for (QAction* action : menu->actions()) {
            offered << action->text();
            if (action->text() == entry) wanted = action;
        }
        if (!wanted) {
            menu->close();
            return true;
        }
        menu->setActiveAction(wanted);
        QTest::keyClick(menu, Qt::Key_Return);
        return true;
    };
}

// The modal window shown when it is visible and pass accepts it, else null.
inline QWidget* ShownModal(const std::function<bool(QWidget&)>& pass = {}) {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible() || (pass && !pass(*dialog))) return nullptr;
    return dialog;
}

// The visible top-level window of that title once it shows, or null when it has not within the
// bound.
inline QWidget* ShownWindow(const QString& title, int milliseconds = 60000) {
    QWidget* found = nullptr;
    WaitWithEvents(
        [&found, &title] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->windowTitle() == title) found = top;
            return found != nullptr;
        },
        milliseconds);
    return found;
}
