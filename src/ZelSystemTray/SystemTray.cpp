#include "SystemTray.h"

#include "ZelCommon/text/Big5Bytes.h"
#include "ZelCommon/text/QtText.h"
#include "ZelMsg.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const char* const kTipLabel = "trayTip";

// The stand-in that is the way back to a window: closing it would leave nothing to come back by,
// so it has no close box and refuses the window manager's close.
class CKeptWindow : public QWidget {
public:
    CKeptWindow() {
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

CSystemTray::CSystemTray(StandIn standIn) : m_standIn(standIn) {}

CSystemTray::~CSystemTray() {
    StopAnimation();
    DeleteTrayIcon();
}

bool CSystemTray::Create(const std::string& tooltip, const QIcon& icon, unsigned id, bool hidden,
                         std::vector<MenuItem> menu, CommandHandler target) {
    m_id = id;
    m_icon = icon;
    m_items = std::move(menu);
    m_target = std::move(target);
    m_tooltip = tooltip;
    zel::CutAtBoundary(m_tooltip, kMaxTipLength - 1);

    m_menu = std::make_unique<QMenu>();
    for (size_t i = 0; i < m_items.size(); ++i) {
        const MenuItem& item = m_items[i];
        if (item.command == 0) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(zel::ToQString(item.text));
        QObject::connect(action, &QAction::triggered,
                         [this, command = item.command] { RunCommand(command); });
        if (int(i) == m_nDefaultItem) m_menu->setDefaultAction(action);
    }

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = std::make_unique<QSystemTrayIcon>(m_icon);
        m_tray->setContextMenu(m_menu.get());
        QObject::connect(m_tray.get(), &QSystemTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             // The context menu opens by itself; only the double click is ours to handle.
                             if (reason == QSystemTrayIcon::DoubleClick)
                                 OnTrayNotification(m_id, zel::WM_LBUTTONDBLCLK);
                         });
    } else {
        m_status = m_standIn == StandIn::InView ? std::make_unique<CKeptWindow>() : std::make_unique<QWidget>();
        m_status->setWindowTitle(zel::ToQString(m_tooltip));
        m_status->setWindowIcon(m_icon);
        auto* tip = new QLabel;
        tip->setObjectName(kTipLabel);
        auto* buttons = new QHBoxLayout;
        for (const MenuItem& item : m_items) {
            if (item.command == 0) continue;
            auto* button = new QPushButton(zel::ToQString(item.text));
            button->setProperty("command", item.command);
            QObject::connect(button, &QPushButton::clicked,
                             [this, command = item.command] { RunCommand(command); });
            buttons->addWidget(button);
        }
        auto* layout = new QVBoxLayout(m_status.get());
        layout->addWidget(tip);
        layout->addLayout(buttons);
    }
    ShowTooltip();
    m_bHidden = hidden;
    m_bRemoved = hidden;
    if (!hidden) {
        if (m_tray)
            m_tray->show();
        else
            ShowStatusWindow();
    }
    return true;
}

void CSystemTray::DeleteTrayIcon() {
    if (m_bRemoved) return;
    if (m_tray) m_tray->hide();
    if (m_status) m_status->hide();
    m_bRemoved = true;
    m_bHidden = true;
}

bool CSystemTray::ShowTrayIcon() {
    if (!m_menu) return false;
    if (m_tray)
        m_tray->show();
    else
        ShowStatusWindow();
    m_bHidden = false;
    m_bRemoved = false;
    return true;
}

bool CSystemTray::HideTrayIcon() {
    if (m_bRemoved || m_bHidden) return false;
    if (m_tray) m_tray->hide();
    if (m_status) m_status->hide();
    m_bHidden = true;
    return true;
}

void CSystemTray::SetTooltipText(const std::string& tooltip) {
    m_tooltip = tooltip;
    zel::CutAtBoundary(m_tooltip, kMaxTipLength - 1);
    ShowTooltip();
}

void CSystemTray::SetIcon(const QIcon& icon) {
    m_icon = icon;
    if (m_tray) m_tray->setIcon(icon);
    if (m_status) m_status->setWindowIcon(icon);
}

void CSystemTray::StartAnimation(std::vector<QIcon> icons, int periodSeconds) {
    StopAnimation();
    if (icons.empty()) return;
    m_animIcons = std::move(icons);
    m_nAnimPeriod = periodSeconds;
    m_savedIcon = m_icon;
    m_nAnimIcon = 0;
    SetIcon(m_animIcons.front());
    if (!m_animTimer) {
        m_animTimer = std::make_unique<QTimer>();
        QObject::connect(m_animTimer.get(), &QTimer::timeout, [this] { StepAnimation(); });
    }
    m_animStart.start();
    m_animTimer->start(kAnimationStepMs);
}

void CSystemTray::StepAnimation() {
    const qint64 elapsed = (m_animStart.elapsed() + 500) / 1000; // whole seconds, rounded
    if (m_nAnimPeriod > 0 && elapsed > m_nAnimPeriod) {
        StopAnimation();
        return;
    }
    m_nAnimIcon = (m_nAnimIcon + 1) % static_cast<int>(m_animIcons.size());
    SetIcon(m_animIcons[static_cast<size_t>(m_nAnimIcon)]);
}

void CSystemTray::StopAnimation() {
    if (m_animTimer) m_animTimer->stop();
    if (m_savedIcon) SetIcon(*m_savedIcon);
    m_savedIcon.reset();
}

int CSystemTray::AnimationIndex() const {
    return m_animTimer && m_animTimer->isActive() ? m_nAnimIcon : -1;
}

void CSystemTray::OnTrayNotification(unsigned id, unsigned mouseMessage) {
    if (id != m_id || !m_target || !m_menu) return;
    if (mouseMessage == zel::WM_RBUTTONUP) {
        m_menu->popup(QCursor::pos());
    } else if (mouseMessage == zel::WM_LBUTTONDBLCLK) {
        // The default item by position, counting separators as the menu does.
        if (m_nDefaultItem >= 0 && size_t(m_nDefaultItem) < m_items.size())
            RunCommand(m_items[size_t(m_nDefaultItem)].command);
    }
}

// The stand-in goes to the bottom-left corner of the screen's free area, where minimised windows
// lie: without a window manager it shows as it is and must not cover another window's menus.
void CSystemTray::ShowStatusWindow() {
    QWidget& window = *m_status;
    window.adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const auto place = [&window, screen] {
        const QRect free = screen->availableGeometry();
        window.move(free.left(), free.bottom() + 1 - window.frameGeometry().height());
    };
    // Its frame is known once shown: placed again then.
    if (screen) place();
    if (m_standIn == StandIn::InView) {
        window.showNormal();
        window.raise();
    } else {
        window.showMinimized();
    }
    if (screen) place();
}

void CSystemTray::RunCommand(int command) const {
    if (command != 0 && m_target) m_target(command);
}

// Stored while hidden too, so the icon shows the latest text when it comes back.
void CSystemTray::ShowTooltip() {
    const QString text = zel::ToQString(m_tooltip);
    if (m_tray) m_tray->setToolTip(text);
    if (m_status)
        if (auto* tip = m_status->findChild<QLabel*>(kTipLabel)) tip->setText(text);
}
