// The main client ends cleanly when its window closes over what is still open on it: an urgent
// notice, a modeless form dialog, a chart's pane dialog. The client runs as the product runs it
// (its libraries loaded by name); this test adopts it (a child subreaper) to read its exit status.

#include "ScreenChain.h"

#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;

class ExitChain : public CScreenChainTest {
protected:
    void BeforeSystemStart() override {
        // The launcher, the communications process and the client start one another detached:
        // the client becomes a child of this process, which can then wait for it.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }
    // The client's process: the one running the installation's Main.
    int MainProcess() const {
        const fs::path program = fs::weakly_canonical(m_root + "/Bin/Main");
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code ignored;
            if (fs::read_symlink(entry.path() / "exe", ignored) == program) return std::stoi(name);
        }
        return 0;
    }
    // Closes the main window as the user's confirmed close does; the client's exit status.
    void ExpectCleanExitOnClose() {
        const int pid = MainProcess();
        ASSERT_GT(pid, 0);
        m_driver({"quit"});
        int status = 0;
        pid_t ended = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(ended, pid) << "the client did not end\n" << Log();
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                       << Log();
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << Log();
    }
};

TEST_F(ExitChain, AnUrgentNoticeStillOpen) {
    m_driver({"notice", "系統將於今晚十點暫停服務"}); // UTF-8
    m_driver.Picture("main", "exit_with_notice");
    ExpectCleanExitOnClose();
}

TEST_F(ExitChain, AModelessFormDialogStillOpen) {
    m_driver({"formdialog", "CaOver.xml"});
    ExpectCleanExitOnClose();
}

TEST_F(ExitChain, APaneDialogStillOpenOnAChart) {
    CScreenDriver& d = m_driver;
    d({"open", "1201"});
    ASSERT_TRUE(d.Until({"var", "1201", "190010_1.DATE"}, [](const std::string& v) { return !v.empty(); }, 30000))
        << Log();
    // A double click in the price pane, away from its axes, opens the pane's colour and gap
    // dialog (or, on a graph, the graph's), modally, from inside the chart's mouse handling.
    d({"dblclick", "1201", "Chart", "60 60"});
    std::string caption;
    ASSERT_TRUE(d.Until({"caption", "modal"}, [](const std::string& c) { return !c.empty(); }, 10000, &caption))
        << Log();
    ExpectCleanExitOnClose();
}

} // namespace
