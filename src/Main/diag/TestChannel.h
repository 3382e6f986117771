#pragma once
// A local channel through which a test or a demo script drives the running client: open a screen
// by its number, type into a control, select in a combo box, click, read a form variable, a
// control property, a screen caption or the newest fill-ticker line, save a picture of a screen or dialog, and quit. It is
// off unless ZEL_TEST_CHANNEL=1 is set; it listens on a socket in the user's private runtime
// folder and serves only peers of the same user.
//
// One command per line (UTF-8), one answer line: "ok[ <text>]" or "err <reason>". TARGET is a
// screen number (the screen of that number opened last), "dialog" (the modal form dialog on
// top), "modal" (a modal dialog on top that holds no form, such as the certificate confirmation
// before the main window opens or a dialog of the dialogs library: see TestChannelDialog.h), "mini" (the tray plug-in's mini quote, while shown) or, for grab, "main"
// (the whole main window). Actions are answered first and run from the event loop, since a click may open a modal
// dialog that runs until another command closes it.
//   open CODE                      set TARGET CONTROL TEXT        click TARGET CONTROL
//   var TARGET NAME                prop TARGET CONTROL.PROPERTY   caption TARGET
//   grab TARGET NAME               ticker                         quit
//   dblclick TARGET CONTROL X Y    (a double click at a point of the control's window)
//   paints TARGET CONTROL          (the first call starts recording the control window's paints;
//                                   each later one answers the rectangles painted since the last)
//   screenbox TEXT                 (types the text and Enter into the main tool bar's screen box)
//   var TARGET NAME NAME ...       (several variables read at one moment: their value lists,
//                                   tab-separated within, the ASCII record separator between)
//   key TARGET CONTROL KEY         (Return, Escape, Tab, Up, Down or F4; "key main ScreenBox F4"
//                                   drops the screen box's list)
//   notice TEXT                    (an urgent notice, as the broker's notice record raises it)
//   formdialog FILE                (a form of the Form folder as a modeless dialog over the main
//                                   window)

#include <QObject>

#include <string>

class CMainFrame;
class QLocalServer;
class QLocalSocket;

class CTestChannel : public QObject {
    Q_OBJECT
public:
    // Whether the environment turns the channel on.
    static bool Enabled();

    explicit CTestChannel(CMainFrame& frame);
    ~CTestChannel() override;
    bool Listen();

    // One command line; the answer without its line end.
    std::string Run(const std::string& line);

private:
    void Accept();
    // Runs the socket's complete lines in turn and answers each.
    void Serve(QLocalSocket* socket);

    CMainFrame& m_frame;
    QLocalServer* m_server;
};
