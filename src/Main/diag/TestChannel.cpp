#include "TestChannel.h"

#include "../window/MainFrame.h"
#include "TestChannelDialog.h"
#include "TestChannelPath.h"
#include "ZelUI/status/StatusBarXP.h"

#include "IZelControl.h"
#include "IZelForm.h"
#include "IZelFormDlg.h"
#include "IZelFormVar.h"
#include "RequestResult.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/UtilLib.h"
#include "winmsg/Endpoint.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

constexpr qint64 kMaxLine = 4096;

std::string Utf8(const std::string& big5) {
    return CUtilLib::ANSItoUTF8(big5);
}

// The words of a command: the first count - 1 split at blanks, the last the rest of the line.
std::vector<std::string> Words(const std::string& line, size_t count) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; words.size() + 1 < count && in >> word;)
        words.push_back(word);
    std::string rest;
    std::getline(in >> std::ws, rest);
    if (!rest.empty()) words.push_back(rest);
    return words;
}

struct Target {
    IZelForm* form = nullptr;
    QWidget* window = nullptr; // the screen frame or the dialog: what a picture shows
};

QWidget* ScreenFrameOf(IZelForm* form) {
    for (QWidget* widget = form->GetFormWindow(); widget; widget = widget->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(widget)) return frame;
    return form->GetFormWindow();
}

Target Find(CMainFrame& frame, const std::string& name) {
    if (name == "dialog") {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = dynamic_cast<IZelFormDlg*>(modal);
        IZelForm* form = dialog ? dialog->GetForm() : nullptr;
        return form ? Target{form, modal} : Target{};
    }
    if (name == "mini") {
        // The tray plug-in's mini quote: its window names itself and carries its form.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "BrelIntrDlg" && window->isVisible())
                if (auto* form = static_cast<IZelForm*>(window->property("zelForm").value<void*>()))
                    return {form, window};
        return {};
    }
    std::vector<IZelForm*> forms;
    frame.FindOpenForms(name, forms);
    if (forms.empty()) return {};
    return {forms.back(), ScreenFrameOf(forms.back())};
}

void ClickAt(QWidget* widget, const QPoint& at) {
    const QPointF local(at), global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

// What a user does to click the control: a button window is clicked, any other window or a
// windowless control gets the press and release at its centre.
void Click(IZelForm& form, IZelControl& control) {
    if (QWidget* window = control.GetHwnd()) {
        if (auto* button = qobject_cast<QAbstractButton*>(window))
            button->click();
        else
            ClickAt(window, window->rect().center());
        return;
    }
    if (QWidget* formWindow = form.GetFormWindow()) {
        const CRect rect = control.GetWndRect();
        ClickAt(formWindow, QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    }
}

// Typing into an edit, choosing an entry of a combo box (by the start of its text), or clicking
// a check or radio button.
bool Set(IZelControl& control, const QString& text) {
    QWidget* window = control.GetHwnd();
    if (!window) return false;
    if (auto* combo = qobject_cast<QComboBox*>(window)) return testchannel::TypeInto(*combo, text);
    auto* edit = qobject_cast<QLineEdit*>(window);
    if (!edit) edit = window->findChild<QLineEdit*>();
    if (edit) return testchannel::TypeInto(*edit, text);
    if (auto* button = qobject_cast<QAbstractButton*>(window)) {
        button->click();
        return true;
    }
    return false;
}

// The areas a window painted since it was last asked: paints go only where the window was
// invalidated, so they show which parts of a screen changed.
class CPaintRecorder : public QObject {
public:
    static constexpr const char* kName = "zelPaintRecorder";
    explicit CPaintRecorder(QWidget* window) : QObject(window) {
        setObjectName(kName);
        window->installEventFilter(this);
    }
    // "x,y,w,h" of every painted rectangle, joined by ";"; the list starts again.
    std::string Take() {
        std::string text;
        for (const QRect& r : m_rects)
            text += (text.empty() ? "" : ";") + std::to_string(r.x()) + "," + std::to_string(r.y()) + "," +
                    std::to_string(r.width()) + "," + std::to_string(r.height());
        m_rects.clear();
        return text;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A runaway list is cut; the answer stays one line of reasonable length.
        if (event->type() == QEvent::Paint && watched == parent() && m_rects.size() < 2000)
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                m_rects.push_back(r);
        return false;
    }

private:
    std::vector<QRect> m_rects;
};

// What a user's double click at a point of the window sends: the innermost window under the
// point (the rows of a list rather than its frame) gets it.
void DoubleClickAt(QWidget* window, const QPoint& point) {
    QWidget* widget = window->childAt(point);
    if (!widget) widget = window;
    const QPoint at = widget->mapFrom(window, point);
    const QPointF local(at), global(widget->mapToGlobal(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, local, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

// The main tool bar's screen box: its editable combo box.
QComboBox* ScreenBox(CMainFrame& frame) {
    QToolBar* bar = frame.GetToolBarWnd(0);
    for (QComboBox* found : bar ? bar->findChildren<QComboBox*>() : QList<QComboBox*>())
        if (found->isEditable()) return found;
    return nullptr;
}

// A key's press and release, as the keyboard sends them.
void TypeKey(QWidget* widget, Qt::Key key, QChar text) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(text));
        QCoreApplication::sendEvent(widget, &event);
    }
}

// The window as the user sees it: with the pop-ups open over it (a code input's completion list,
// a dropped list), which are windows of their own.
QImage Picture(QWidget& window) {
    QImage image = window.grab().toImage();
    const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
    QPainter painter(&image);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = top->windowType();
        if (top == &window || !top->isVisible() || (type != Qt::Popup && type != Qt::Tool)) continue;
        const QRect placed(top->mapToGlobal(QPoint(0, 0)), top->size());
        if (placed.intersects(area)) painter.drawPixmap(placed.topLeft() - area.topLeft(), top->grab());
    }
    return image;
}

// Saves the picture of the window as <ZEL_SCREENSHOT_DIR>/<name>.png.
std::string Grab(QWidget& window, const std::string& name) {
    const char* dir = std::getenv("ZEL_SCREENSHOT_DIR");
    static const QRegularExpression plain("^[A-Za-z0-9_-]+$");
    if (!dir || !*dir) return "err no picture folder";
    if (!plain.match(QString::fromStdString(name)).hasMatch()) return "err bad picture name";
    QDir().mkpath(QString::fromLocal8Bit(dir));
    const QString path = QString::fromLocal8Bit(dir) + "/" + QString::fromStdString(name) + ".png";
    return Picture(window).save(path) ? "ok " + path.toStdString() : "err picture not written";
}

// The dialogs shown over the main window as windows of their own (notices, modeless forms).
int ShownDialogs(CMainFrame& frame) {
    int shown = 0;
    for (const QDialog* dialog : frame.findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        shown += dialog->isWindow() && dialog->isVisible() ? 1 : 0;
    return shown;
}

// An urgent notice as the broker's record 99 brings it: kind 3, 64 bytes the client skips, the
// user's certificate flag (so that nothing else changes), then the text and an empty second
// text, each after its length in four digits.
std::string NoticeRecord(CMainFrame& frame, const std::string& text) {
    ZelUserInfo* user = nullptr;
    frame.GetUserInfo(user);
    const char flag = user && !user->m_strCAFlag.empty() ? user->m_strCAFlag[0] : '0';
    char length[8];
    std::snprintf(length, sizeof length, "%4zu", text.size());
    return "3" + std::string(64, ' ') + flag + length + text + "   0";
}

} // namespace

bool CTestChannel::Enabled() {
    const char* value = std::getenv("ZEL_TEST_CHANNEL");
    return value && std::string(value) == "1";
}

CTestChannel::CTestChannel(CMainFrame& frame) : m_frame(frame), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] { Accept(); });
}

CTestChannel::~CTestChannel() = default;

bool CTestChannel::Listen() {
    const std::string path = TestChannelSocket(CEnvMgr::GetMainDir());
    if (path.empty()) return false;
    QLocalServer::removeServer(QString::fromStdString(path));
    return m_server->listen(QString::fromStdString(path));
}

void CTestChannel::Accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!winmsg::CEndpoint::SameUser(*socket)) {
            socket->abort();
            continue;
        }
        // Commands run from the event loop, never inside the socket's own signal: a command may
        // show a box whose loop outlives the caller, and the socket is deleted when the caller
        // disconnects, which the signal's sender would not survive.
        connect(socket, &QLocalSocket::readyRead, this, [this, guard = QPointer<QLocalSocket>(socket)] {
            QTimer::singleShot(0, this, [this, guard] {
                if (guard) Serve(guard);
            });
        });
    }
}

void CTestChannel::Serve(QLocalSocket* socket) {
    // Lines that come while a command runs (its box's loop) wait for it: answers keep their order.
    static const char* const kServing = "serving";
    if (socket->property(kServing).toBool()) return;
    socket->setProperty(kServing, true);
    const QPointer<QLocalSocket> guard(socket);
    while (guard && guard->canReadLine()) {
        const QByteArray line = guard->readLine(kMaxLine).trimmed();
        const std::string answer = Run(line.toStdString());
        // The caller gave up meanwhile: the answer goes nowhere.
        if (!guard) return;
        guard->write(QByteArray::fromStdString(answer) + '\n');
        guard->flush();
    }
    if (!guard) return;
    guard->setProperty(kServing, false);
    if (!guard->canReadLine() && guard->bytesAvailable() > kMaxLine) guard->abort();
}

std::string CTestChannel::Run(const std::string& line) {
    const std::vector<std::string> head = Words(line, 2);
    if (head.empty()) return "err empty command";
    const std::string& command = head[0];
    if (command == "quit") {
        QTimer::singleShot(0, &m_frame, [frame = &m_frame] { frame->CloseApp(CMainFrame::kConfirmed); });
        return "ok";
    }
    if (command == "ticker") {
        // The newest line of the order and fill ticker, empty before the first report.
        const CStatusBarXP* bar = m_frame.StatusBar();
        if (!bar) return "err no status bar";
        return "ok " + (bar->GetFills().empty() ? std::string() : Utf8(bar->GetFills().front().m_strDisplayText));
    }
    if (command == "open") {
        // "open CODE" as the menu opens a screen; "open CODE ARG..." as a script opens it with
        // its arguments (a stock code from a quote board).
        const std::vector<std::string> words = Words(line, 3);
        if (words.size() < 2) return "err open CODE";
        if (words.size() > 2) {
            std::vector<std::string> arguments;
            std::istringstream in(words[2]);
            for (std::string argument; in >> argument;)
                arguments.push_back(argument);
            m_frame.OpenScreen(words[1], &arguments, 1);
        } else {
            m_frame.OnOpenScreenCode(words[1]);
        }
        return Find(m_frame, words[1]).form ? "ok" : "err not opened";
    }
    if (command == "notice") {
        const std::vector<std::string> words = Words(line, 2);
        const std::string text = words.size() > 1 ? CUtilLib::UTF8toANSI(words[1]) : std::string();
        if (text.empty() || text.size() > 9999) return "err notice TEXT";
        const std::string record = NoticeRecord(m_frame, text);
        CRequestResult result;
        result.m_pData = reinterpret_cast<const uint8_t*>(record.data());
        result.m_nDataLen = static_cast<int>(record.size());
        const int before = ShownDialogs(m_frame);
        m_frame.OnFrameRecord(99, result);
        return ShownDialogs(m_frame) > before ? "ok" : "err no notice shown";
    }
    if (command == "formdialog") {
        // A form of the Form folder as a modeless dialog over the main window, as a certificate
        // notice opens.
        const std::vector<std::string> words = Words(line, 2);
        if (words.size() < 2) return "err formdialog FILE";
        const int before = ShownDialogs(m_frame);
        m_frame.ShowFormDialog(words[1], words[1], nullptr, false);
        return ShownDialogs(m_frame) > before ? "ok" : "err no dialog shown";
    }
    if (command == "screenbox") {
        // Typing a screen number into the main tool bar's screen box, then Enter, key by key.
        const std::vector<std::string> words = Words(line, 2);
        QComboBox* box = ScreenBox(m_frame);
        if (!box || words.size() < 2) return "err no screen box";
        QWidget* edit = box->lineEdit();
        edit->setFocus();
        for (const QChar c : QString::fromStdString(words[1]))
            TypeKey(edit, Qt::Key(c.unicode()), c);
        TypeKey(edit, Qt::Key_Return, QChar('\r'));
        return "ok";
    }
    const size_t words = command == "set" || command == "dblclick" || command == "key" ? 4
                         : command == "caption"                                      ? 2
                                                                                      : 3;
    const std::vector<std::string> args = Words(line, words);
    if (args.size() > 1 && args[1] == "modal" && command != "grab" && command != "caption") {
        QWidget* dialog = testchannel::ModalLibraryDialog();
        if (!dialog) return "err no modal dialog";
        return testchannel::RunOnDialog(*dialog, command, {args.begin() + 1, args.end()});
    }
    // A set may type an empty text.
    if (args.size() < words - (command == "set" ? 1 : 0)) return "err missing arguments";
    // A key pressed in the control: its edit field gets it when it has one. "main ScreenBox" is
    // the main tool bar's screen box, whose list F4 drops.
    static const std::map<std::string, int> kKeys = {{"Return", Qt::Key_Return}, {"Escape", Qt::Key_Escape},
                                                     {"Tab", Qt::Key_Tab},       {"Up", Qt::Key_Up},
                                                     {"Down", Qt::Key_Down},     {"F4", Qt::Key_F4}};
    const auto key = kKeys.find(command == "key" && args.size() > 3 ? args[3] : std::string());
    if (command == "key" && key == kKeys.end()) return "err key TARGET CONTROL Return|Escape|Tab|Up|Down|F4";
    if (command == "key" && args[1] == "main" && args[2] == "ScreenBox") {
        QPointer<QComboBox> box = ScreenBox(m_frame);
        if (!box) return "err no screen box";
        QTimer::singleShot(0, &m_frame, [box, code = key->second] {
            if (box) TypeKey(box, Qt::Key(code), QChar());
        });
        return "ok";
    }
    // "main" pictures the whole main window.
    const bool wholeWindow = command == "grab" && args[1] == "main";
    // "modal" pictures or names a plain library dialog, which has no form.
    const bool formless = wholeWindow || args[1] == "modal";
    const Target target = wholeWindow           ? Target{nullptr, &m_frame}
                          : args[1] == "modal" ? Target{nullptr, testchannel::ModalLibraryDialog()}
                                               : Find(m_frame, args[1]);
    if (!target.window || (!target.form && !formless)) return "err no such screen";
    QPointer<QWidget> window = target.window;
    if (command == "grab") return Grab(*window, args[2]);
    if (command == "caption") return "ok " + window->windowTitle().toStdString();
    if (command == "var") {
        std::string values;
        const QStringList names = QString::fromStdString(args[2]).split(' ', Qt::SkipEmptyParts);
        for (qsizetype n = 0; n < names.size(); ++n) {
            IZelFormVar* variable = target.form->GetFormVar(names[n].toStdString().c_str());
            if (!variable) return "err no such variable";
            if (n) values += '\x1e';
            for (int i = 0; i < variable->GetSize(); ++i)
                values += (i ? "\t" : "") + Utf8(variable->GetStr(i));
        }
        return "ok " + values;
    }
    if (command == "prop") {
        std::string value;
        return target.form->GetProperty(args[2], value) ? "ok " + Utf8(value) : "err no such property";
    }
    IZelControl* control = target.form->GetControl(args[2].c_str());
    if (!control) return "err no such control";
    if (command == "click") {
        // The form may be gone by the time the loop runs the click: only a live window is acted on.
        QTimer::singleShot(0, &m_frame, [this, window, name = args[1], controlName = args[2]] {
            if (!window) return;
            const Target now = Find(m_frame, name);
            if (IZelControl* still = now.form ? now.form->GetControl(controlName.c_str()) : nullptr)
                Click(*now.form, *still);
        });
        return "ok";
    }
    if (command == "paints") {
        QWidget* controlWindow = control->GetHwnd();
        if (!controlWindow) return "err no window";
        auto* recorder = dynamic_cast<CPaintRecorder*>(
            controlWindow->findChild<QObject*>(CPaintRecorder::kName, Qt::FindDirectChildrenOnly));
        if (!recorder) {
            new CPaintRecorder(controlWindow);
            return "ok";
        }
        return "ok " + recorder->Take();
    }
    if (command == "dblclick") {
        int x = 0, y = 0;
        if (std::sscanf(args.size() > 3 ? args[3].c_str() : "", "%d %d", &x, &y) != 2)
            return "err dblclick TARGET CONTROL X Y";
        QTimer::singleShot(0, &m_frame, [this, window, name = args[1], controlName = args[2], x, y] {
            if (!window) return;
            const Target now = Find(m_frame, name);
            IZelControl* still = now.form ? now.form->GetControl(controlName.c_str()) : nullptr;
            if (QWidget* target = still ? still->GetHwnd() : nullptr) DoubleClickAt(target, QPoint(x, y));
        });
        return "ok";
    }
    if (command == "key") {
        QTimer::singleShot(0, &m_frame, [this, window, name = args[1], controlName = args[2], code = key->second] {
            if (!window) return;
            const Target now = Find(m_frame, name);
            IZelControl* still = now.form ? now.form->GetControl(controlName.c_str()) : nullptr;
            QPointer<QWidget> target = still ? still->GetHwnd() : nullptr;
            if (!target) return;
            if (auto* edit = target->findChild<QLineEdit*>()) target = edit;
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
            if (target) QCoreApplication::sendEvent(target, &release);
        });
        return "ok";
    }
    if (command == "set")
        return Set(*control, QString::fromStdString(args.size() > 3 ? args[3] : std::string()))
                   ? "ok"
                   : "err cannot set";
    return "err unknown command";
}
