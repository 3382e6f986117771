#include "ZelTimer1.h"

#include "TimerWnd.h"
#include "ZelCtrls/CtrlFactories.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cstdint>

CDefaultMap& CZelTimer1::ClassDefaults() {
    static CDefaultMap defaults;
    return defaults;
}

CZelTimer1::CZelTimer1() {
    m_strClassName = "ZelTimer1";
    m_bEnable = 0;
    AddProperty(m_mapProperty, PT_INT, "INTERVAL", &CZelTimer1::getInterval, &CZelTimer1::setInterval);
    AddProperty(m_mapProperty, PT_INT, "INTERVALSEC", &CZelTimer1::getIntervalSec,
                &CZelTimer1::setIntervalSec);
    AddEvent(m_mapEvent, "TIMER", "", "()");
    SetDefaultValue(ClassDefaults());
    m_worker = std::thread(&CZelTimer1::TimerThreadProc, this);
}

CZelTimer1::~CZelTimer1() {
    {
        std::lock_guard lock(m_lock);
        m_pTickWnd = nullptr;
        m_bStop = true;
        m_bWakeUp = true;
    }
    m_wake.notify_one();
    m_worker.join();
    // Ticks already posted go with the window.
    if (auto* window = static_cast<CTimerWnd*>(m_pWnd.data())) {
        window->m_onDestroyed = nullptr;
        delete window;
    }
}

void CZelTimer1::InitControl(const CXMLNode& node) {
    LoadDefaultValue(node, ClassDefaults());
}

void CZelTimer1::TimerThreadProc() {
    std::unique_lock lock(m_lock);
    while (!m_bStop) {
        m_bWakeUp = false;
        if (m_due && Clock::now() >= *m_due) {
            m_due.reset();
            // Without a window the tick is dropped and the timer stays idle.
            if (m_pTickWnd && m_nInterval != 0)
                QCoreApplication::postEvent(m_pTickWnd, new QEvent(CTimerWnd::TickEventType()));
            continue;
        }
        auto woken = [this] { return m_bStop || m_bWakeUp; };
        if (m_due) {
            const Clock::time_point due = *m_due;
            m_wake.wait_until(lock, due, woken);
        } else {
            m_wake.wait(lock, woken);
        }
    }
}

void CZelTimer1::ArmLocked(Clock::duration delay) {
    m_due = Clock::now() + delay;
    m_bWakeUp = true;
    m_wake.notify_one();
}

void CZelTimer1::CancelLocked() {
    m_due.reset();
    m_bWakeUp = true;
    m_wake.notify_one();
}

void CZelTimer1::OnTick() {
    const Clock::time_point start = Clock::now();
    FireEvent("TIMER", "");
    std::lock_guard lock(m_lock);
    if (m_bStop || m_nInterval == 0) return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    const std::chrono::microseconds next = std::chrono::milliseconds(m_nInterval) - elapsed;
    ArmLocked(next > std::chrono::microseconds::zero() ? next : kMinPause);
}

std::optional<CZelTimer1::Clock::time_point> CZelTimer1::NextDue() const {
    std::lock_guard lock(m_lock);
    return m_due;
}

void CZelTimer1::WindowGone(CTimerWnd* window) {
    std::lock_guard lock(m_lock);
    if (m_pTickWnd == window) m_pTickWnd = nullptr;
}

bool CZelTimer1::CreateControl(int id, QWidget* parent) {
    delete m_pWnd.data();
    const CRect rect = m_rect;
    auto* window = new CTimerWnd(parent, rect.left, rect.top);
    window->m_onTick = [this] { OnTick(); };
    window->m_onClose = [this] {
        std::lock_guard lock(m_lock);
        CancelLocked();
    };
    window->m_onDestroyed = [this, window] { WindowGone(window); };
    m_pWnd = window;
    m_nCtrlID = id;
    std::lock_guard lock(m_lock);
    m_pTickWnd = window;
    // A timer armed before its window existed starts ticking now, even if its first tick
    // came while there was nobody to receive it.
    if (m_nInterval != 0 && !m_due) ArmLocked(std::chrono::milliseconds(m_nInterval));
    return true;
}

int CZelTimer1::getInterval(const std::string&) const {
    std::lock_guard lock(m_lock);
    return m_nInterval;
}

void CZelTimer1::setInterval(const std::string&, int milliseconds) {
    std::lock_guard lock(m_lock);
    if (milliseconds == m_nInterval) return;
    m_nInterval = milliseconds;
    if (milliseconds != 0)
        ArmLocked(std::chrono::milliseconds(milliseconds));
    else
        CancelLocked();
}

int CZelTimer1::getIntervalSec(const std::string& name) const {
    return static_cast<int>((static_cast<std::int64_t>(getInterval(name)) + 999) / 1000);
}

void CZelTimer1::setIntervalSec(const std::string&, int seconds) {
    const std::int64_t milliseconds = static_cast<std::int64_t>(seconds) * 1000;
    setInterval("INTERVAL", static_cast<int>(std::clamp<std::int64_t>(milliseconds, INT_MIN, INT_MAX)));
}

ZEL_CTRLS_FACTORY(ZelTimer1, CZelTimer1)
