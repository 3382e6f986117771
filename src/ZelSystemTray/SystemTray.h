#pragma once
// A notification-area icon with a tooltip and a command menu. A right click opens the menu and a
// double click runs its default item; commands go to the target's handler. Where no tray host
// runs (many desktops, the offscreen platform) a small status window stands in for the icon,
// titled like it, with the same commands and the tooltip text, so nothing it offers is lost; it
// lies in the bottom-left corner of the screen, clear of other windows' menus and tool bars. An
// icon that only tells a state has it minimised; an icon that is the way back to a window taken
// off the screen has it in view, and its close box does not take it away.

#include "ZelSystemTray/ZelSystemTrayApi.h"

#include <QElapsedTimer>
#include <QIcon>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QSystemTrayIcon;
class QTimer;
class QWidget;

class ZEL_SYSTEMTRAY_API CSystemTray {
public:
    // The longest tooltip, its terminating byte included: texts are cut one byte shorter.
    static constexpr size_t kMaxTipLength = 128;

    // One menu line; command 0 is a separator.
    struct MenuItem {
        int command = 0;
        std::string text; // engine text
    };
    using CommandHandler = std::function<void(int command)>;

    enum class StandIn { Minimised, InView };

    explicit CSystemTray(StandIn standIn = StandIn::Minimised);
    ~CSystemTray();
    CSystemTray(const CSystemTray&) = delete;
    CSystemTray& operator=(const CSystemTray&) = delete;

    // Adds the icon (or makes the status window) with its tooltip (engine text), icon, id and
    // menu; a hidden icon is only prepared. Answers whether what the icon offers is reachable.
    bool Create(const std::string& tooltip, const QIcon& icon, unsigned id, bool hidden,
                std::vector<MenuItem> menu, CommandHandler target);
    void DeleteTrayIcon();
    // A removed icon is added again, a hidden one shown; false when there is no icon to show.
    bool ShowTrayIcon();
    // A shown icon is hidden; a removed or already hidden one stays as it is.
    bool HideTrayIcon();
    // Where the menu commands go from now on.
    void SetNotifyTarget(CommandHandler target) { m_target = std::move(target); }
    void SetTooltipText(const std::string& tooltip);
    void SetIcon(const QIcon& icon);
    // Shows the icons in turn, the first at once and the next on every step of the animation
    // timer, for periodSeconds (0: until StopAnimation); the icon shown before comes back at the
    // end. An empty list animates nothing.
    void StartAnimation(std::vector<QIcon> icons, int periodSeconds);
    // Stops the timer and puts back the icon saved at the start, when there is one.
    void StopAnimation();
    // The position in the icon list of the icon the animation shows; -1 when none runs.
    int AnimationIndex() const;
    static constexpr int kAnimationStepMs = 500;

    // The shell's mouse message for the icon (WM_RBUTTONUP, WM_LBUTTONDBLCLK); other ids and
    // messages do nothing.
    void OnTrayNotification(unsigned id, unsigned mouseMessage);

    // The tooltip as cut and stored (engine text).
    const std::string& TooltipText() const { return m_tooltip; }
    bool IsRemoved() const { return m_bRemoved; }
    bool IsHidden() const { return m_bHidden; }
    QMenu* Menu() const { return m_menu.get(); }
    // The tray-less stand-in, or null while the icon lives in a tray.
    QWidget* StatusWindow() const { return m_status.get(); }
    QIcon Icon() const { return m_icon; }

private:
    void RunCommand(int command) const;
    void ShowTooltip();
    void StepAnimation();
    void ShowStatusWindow();

    const StandIn m_standIn;

    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QWidget> m_status;
    std::vector<MenuItem> m_items;
    CommandHandler m_target;
    QIcon m_icon;
    std::string m_tooltip;
    unsigned m_id = 0;
    int m_nDefaultItem = 0; // by position
    // The animation: its icons, the one shown, its timer (made at the first start), its start, its
    // period in seconds (0: endless) and the icon to put back at the end.
    std::vector<QIcon> m_animIcons;
    int m_nAnimIcon = 0;
    std::unique_ptr<QTimer> m_animTimer;
    QElapsedTimer m_animStart;
    int m_nAnimPeriod = 0;
    std::optional<QIcon> m_savedIcon;
    bool m_bHidden = true;
    bool m_bRemoved = true;
};
