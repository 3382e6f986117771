// SIGTERM and SIGINT end a program through its event loop, and end it anyway when the loop is
// blocked (a script or a call that never returns) or when the close it starts never ends, also
// with message boxes open one after another. Each case runs a child program.

#include "ChildWait.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/system/TermSignal.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <utility>
#include <vector>
#include <unistd.h>

namespace {

enum class Child { Turning, Blocked, CloseHangs };

// Forks a child that runs the body, which says "ready" on the pipe end it gets, and ends with what
// the body returns; the parent goes on once the child said so.
pid_t ForkChild(const std::function<int(int ready)>& body) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::_exit(body(ready[1]));
    }
    ::close(ready[1]);
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    return child;
}

void SayReady(int ready) {
    [[maybe_unused]] const ssize_t written = ::write(ready, "r", 1);
}

// A child that installs the handler, says so through the pipe, then turns its event loop or is
// stuck on its UI thread for good. Its callback ends it with status 7, or starts a close that
// never ends (a thread it waits for that does not end).
pid_t StartChild(Child kind) {
    return ForkChild([kind](int ready) {
        int argc = 1;
        char name[] = "term";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        CTermSignal::Install([kind] {
            volatile bool forever = kind == Child::CloseHangs;
            while (forever) {
            }
            QCoreApplication::exit(7);
        });
        QTimer::singleShot(0, &app, [&] {
            SayReady(ready);
            if (kind == Child::Blocked) {
                volatile bool forever = true;
                while (forever) {
                }
            }
        });
        return app.exec();
    });
}

// A child whose window, run modally, shows a box that cannot be closed by its close box (Abort,
// Retry, Ignore) and, once that box is answered, a question: the signal comes while the first box
// is open. Its callback closes the window; it ends with status 7 once the window's loop returned.
pid_t StartChildWithBoxes() {
    return ForkChild([](int ready) {
        int argc = 1;
        char name[] = "term";
        char* argv[] = {name, nullptr};
        QApplication app(argc, argv);
        QDialog window;
        CTermSignal::Install([&window] { window.close(); });
        QTimer::singleShot(0, &window, [&] {
            QMessageBox first(QMessageBox::Warning, "term", "first",
                              QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, &window);
            // Said from inside the box's own loop: the box is open.
            QTimer::singleShot(0, &first, [&] { SayReady(ready); });
            first.exec();
            QMessageBox second(QMessageBox::Question, "term", "second", QMessageBox::Ok | QMessageBox::Cancel,
                               &window);
            second.exec();
        });
        window.show();
        return window.exec() == QDialog::Rejected ? 7 : 1;
    });
}

} // namespace

TEST(TermSignal, TurningLoopEndsThroughItsCallback) {
    for (int signal : {SIGTERM, SIGINT}) {
        const pid_t child = StartChild(Child::Turning);
        ASSERT_GT(child, 0);
        ::kill(child, signal);
        const std::optional<int> status = WaitForChild(child, std::chrono::seconds(30));
        ASSERT_TRUE(status) << "signal " << signal;
        ASSERT_TRUE(WIFEXITED(*status)) << "signal " << signal;
        EXPECT_EQ(WEXITSTATUS(*status), 7) << "signal " << signal;
    }
}

TEST(TermSignal, BlockedLoopEndsAfterTheGracePeriod) {
    for (int signal : {SIGTERM, SIGINT}) {
        const pid_t child = StartChild(Child::Blocked);
        ASSERT_GT(child, 0);
        ::kill(child, signal);
        // Without the grace thread the child would spin for ever; it ends by its signal. The
        // bound is the test's own: a busy machine may stretch the 3 s grace period.
        const std::optional<int> status = WaitForChild(child, std::chrono::seconds(30));
        ASSERT_TRUE(status) << "signal " << signal;
        ASSERT_TRUE(WIFSIGNALED(*status));
        EXPECT_EQ(WTERMSIG(*status), signal);
    }
}

TEST(TermSignal, CloseThatNeverEndsIsEndedByTheSignal) {
    // Both signals at once: each child waits out the close's grace period.
    std::vector<std::pair<int, pid_t>> children;
    for (int signal : {SIGTERM, SIGINT}) {
        const pid_t child = StartChild(Child::CloseHangs);
        ASSERT_GT(child, 0);
        ::kill(child, signal);
        children.emplace_back(signal, child);
    }
    for (const auto& [signal, child] : children) {
        const std::optional<int> status = WaitForChild(child, std::chrono::seconds(90));
        ASSERT_TRUE(status) << "signal " << signal;
        ASSERT_TRUE(WIFSIGNALED(*status)) << "signal " << signal;
        EXPECT_EQ(WTERMSIG(*status), signal);
    }
}

TEST(TermSignal, OpenBoxesAreClosedAndTheCallbackEndsTheProgram) {
    const pid_t child = StartChildWithBoxes();
    ASSERT_GT(child, 0);
    ::kill(child, SIGTERM);
    // Left to their loops, the boxes would hold the child until the grace thread ends it by the
    // signal.
    const std::optional<int> status = WaitForChild(child, std::chrono::seconds(60));
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WEXITSTATUS(*status), 7);
}

TEST(TermSignal, BoxesAfterTheSignalAreNotShownAndAnswerAsClosedByTheirUser) {
    const pid_t child = ForkChild([](int ready) {
        int argc = 1;
        char name[] = "term";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        int shown = 0;
        CPrompt::SetHandler([&shown](const std::string&, const std::string&, uint32_t) {
            ++shown;
            return zel::IDYES;
        });
        bool taken = false;
        CTermSignal::Install([&taken] { taken = true; });
        SayReady(ready);
        if (CPrompt::Show("before", {}, zel::MB_YESNO) != zel::IDYES) return 2;
        ::raise(SIGINT);
        // Taken by the loop, the grace period is the close's, ample for the boxes below.
        const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!taken && std::chrono::steady_clock::now() < due)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        const std::pair<uint32_t, int> cases[] = {
            {zel::MB_OK, zel::IDOK},
            {zel::MB_OKCANCEL | zel::MB_ICONWARNING, zel::IDCANCEL},
            {zel::MB_YESNO | zel::MB_ICONQUESTION, zel::IDNO},
            {zel::MB_YESNOCANCEL, zel::IDCANCEL},
            {zel::MB_RETRYCANCEL, zel::IDCANCEL},
            {zel::MB_ABORTRETRYIGNORE, zel::IDCANCEL}, // no Escape: dismissed
        };
        for (size_t i = 0; i < std::size(cases); ++i)
            if (CPrompt::Show("after", {}, cases[i].first) != cases[i].second)
                return 20 + static_cast<int>(i);
        return shown == 1 ? 10 : 3;
    });
    ASSERT_GT(child, 0);
    const std::optional<int> status = WaitForChild(child, std::chrono::seconds(30));
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WEXITSTATUS(*status), 10); // 3: a box was shown; 20 + n: case n answered otherwise
}
