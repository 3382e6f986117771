#pragma once
// An HTML pane that lives as a child control of a dialog, in the place of a placeholder. It
// shows only local pages of the installation; a remote address is offered as a link that opens
// in the user's browser. "app:" links (prefix in any case) run commands of the application.

#include <QTextBrowser>

#include <string>

class CHtmlCtrl : public QTextBrowser {
public:
    explicit CHtmlCtrl(QWidget* parent = nullptr);

    // Takes the place, id and visibility of the parent's control with that id, which goes;
    // false when the parent has no such control.
    bool ReplaceStatic(int id, QWidget* parent);
    // Shows an address: a file of the installation in the pane, a remote address as a link.
    void Navigate(const std::string& address);

    // "Minimise" minimises the pane's window, "Beep" beeps, anything else is
    // reported in a message box "Unexpected Command".
    virtual void RunAppCommand(const std::string& command);

private:
    void OnLinkClicked(const QUrl& url);
};
