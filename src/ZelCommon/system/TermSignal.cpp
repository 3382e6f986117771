#include "ZelCommon/system/TermSignal.h"

#include "ZelCommon/system/OwnSignals.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
std::function<void()> g_onTerm;
sem_t g_signalled;
std::atomic<int> g_signal{0};
std::atomic<unsigned> g_received{0}; // signals caught
std::atomic<unsigned> g_taken{0};    // of those, the ones the event loop has taken
// Long enough for a loop busy with other work, short of the launcher's patience.
constexpr std::chrono::seconds kGrace{3};
std::atomic<std::chrono::seconds::rep> g_grace{kGrace.count()}; // tests may give longer
// The close that the signal starts (screens saved, a script's thread given its second, files
// written) is bounded too, counted from the moment the event loop took the signal.
constexpr std::chrono::seconds kCloseGrace{20};

// A modal box runs an event loop of its own, nested in the one of the window it belongs to: while
// it is open the window's loop cannot return, whatever closes the window. Once the signal is
// taken, every modal box open then or opened before the program has ended (the next box of a
// sequence, a question on the way out) is closed as its user closes it with its close box; a box
// that refuses that (one without a Cancel or No) is dismissed. The close is queued: a box that
// has just been shown enters its loop before the close arrives, so the close ends that loop.
void CloseModal(QWidget* box) {
    QMetaObject::invokeMethod(
        box,
        [box = QPointer<QWidget>(box)] {
            if (!box || !box->isVisible() || box->close()) return;
            if (auto* dialog = qobject_cast<QDialog*>(box.data())) dialog->reject();
        },
        Qt::QueuedConnection);
}

bool IsModalBox(const QObject* object) {
    if (!object->isWidgetType()) return false;
    const auto* widget = static_cast<const QWidget*>(object);
    return widget->isWindow() && widget->isModal();
}

class CModalCloser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && IsModalBox(watched)) CloseModal(static_cast<QWidget*>(watched));
        return false;
    }
};

void CloseModalBoxes() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    static QPointer<CModalCloser> closer;
    if (!closer) {
        closer = new CModalCloser(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(closer);
    }
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && IsModalBox(widget)) CloseModal(widget);
}

pid_t g_installer = 0; // the process the handlers belong to

void OnSignal(int signal) {
    // A copy of the program made past fork's handlers (a raw clone) shares the pipe: it ends as
    // the signal's default would end it, and the program hears nothing.
    if (::getpid() != g_installer) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    // Only async-signal-safe work here (lock-free atomics, write, sem_post); a full pipe already
    // holds a wake-up.
    g_signal = signal;
    ++g_received;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    ::sem_post(&g_signalled);
}

// Waits for the first signal, then for the event loop to take it, then for the close it starts;
// when either takes longer than its grace period, the program ends as the signal's default would
// end it.
void GraceLoop() {
    while (::sem_wait(&g_signalled) != 0) {
    }
    const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(g_grace.load());
    while (g_taken == 0 && std::chrono::steady_clock::now() < due)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (g_taken > 0) std::this_thread::sleep_for(kCloseGrace);
    const int signal = g_signal;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    ::_exit(128 + signal);
}

} // namespace

void CTermSignal::SetGraceForTests(std::chrono::seconds grace) {
    g_grace = grace.count();
}

bool CTermSignal::Caught() {
    return g_received > 0;
}

void CTermSignal::Install(std::function<void()> onTerm) {
    g_onTerm = std::move(onTerm);
    if (g_pipe[0] >= 0) return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    if (::sem_init(&g_signalled, 0, 0) != 0) return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        g_taken = g_received.load();
        CloseModalBoxes();
        if (g_onTerm) g_onTerm();
    });
    std::thread(GraceLoop).detach();
    g_installer = ::getpid();
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT}) {
        ::sigaction(signal, &action, nullptr);
        zel::KeepSignalHandler(signal);
    }
}
