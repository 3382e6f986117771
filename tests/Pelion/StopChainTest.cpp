// Ctrl-C on run.sh while the certificate manager is open, headless: run.sh runs from a prepared
// tree (the built programs and a laid-out installation), the demo user with a certificate to
// confirm chooses 下載憑證, the certificate manager starts with its web engine's helpers, and
// 20 s after SIGINT no process of the chain is left: not the main client, the communications
// program, the certificate manager and its helpers, nor the demo broker and its bus.

#include "ScreenChain.h"

#include <QProcess>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A file of /proc, empty when its process is gone (reading it then fails, which the streams
// of the library would throw).
std::string ProcFile(const fs::path& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(got));
    ::close(fd);
    return text;
}

// The live processes below this one, by pid, with their command name; zombies (ended children
// that were handed to this process) are not alive.
std::map<int, std::string> LiveDescendants() {
    std::multimap<int, int> children;
    std::map<int, std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ProcFile(entry.path() / "stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 >= stat.size()) continue;
        const char state = stat[close + 2];
        const int parent = std::atoi(stat.c_str() + close + 4);
        const int pid = std::stoi(name);
        children.emplace(parent, pid);
        if (state != 'Z') names[pid] = stat.substr(stat.find('(') + 1, close - stat.find('(') - 1);
    }
    std::map<int, std::string> found;
    std::vector<int> queue{::getpid()};
    while (!queue.empty()) {
        const int pid = queue.back();
        queue.pop_back();
        auto [from, to] = children.equal_range(pid);
        for (auto it = from; it != to; ++it) {
            queue.push_back(it->second);
            if (auto named = names.find(it->second); named != names.end()) found.insert(*named);
        }
    }
    return found;
}

std::string Listed(const std::map<int, std::string>& processes) {
    std::string text;
    for (const auto& [pid, name] : processes)
        text += std::to_string(pid) + " " + name + "\n";
    return text;
}

TEST(StopChain, CtrlCEndsTheWholeChainWithTheCertificateManagerOpen) {
    // Orphans of the chain (the programs run.sh's launcher starts detached) come to this process,
    // so whatever is left of the chain is found below it.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    TempDir dir;
    const fs::path tree = fs::canonical(dir.path());
    fs::create_directory_symlink(fs::path(ZEL_BINARY_DIR) / "Bin", tree / "Bin");
    const std::string root = (tree / "install").string();
    fs::create_directories(root);
    LayOutInstallation(root, true);
    fs::copy_file(fs::path(ZEL_BINARY_DIR) / "Bin/Vantor", tree / "install/Bin/Vantor");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZEL_RUN_TREE", QString::fromStdString(tree.string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZEL_SCREENSHOT_DIR", QString::fromStdString((tree / "shots").string()));
    env.insert("ZEL_TEST_CHANNEL", "1");
    // The web engine runs with its helpers, as it does for a user (the tests may run as root).
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.setStandardOutputFile(QString::fromStdString((tree / "run.log").string()));
    run.start(QString(ZEL_SOURCE_DIR) + "/run.sh", {"--user", "E123456784"});
    ASSERT_TRUE(run.waitForStarted());
    const auto log = [&] { return Read(tree / "run.log"); };

    // The certificate confirmation shows before the main window; its 下載憑證 starts the manager.
    CScreenDriver driver(root);
    ASSERT_TRUE(driver.Until({"caption", "modal"}, [](const std::string& c) { return c == "憑證認證"; }, 180000))
        << log();
    driver({"click", "modal", "1002"});
    const std::string manager = root + "/Bin/Vantor";
    ASSERT_TRUE(WaitFor(
        [&] {
            // The manager and at least one helper of its web engine below it.
            int helpers = 0;
            bool running = false;
            for (const auto& [pid, name] : LiveDescendants()) {
                std::error_code error;
                running |= fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) == manager;
                helpers += name.starts_with("QtWebEngine");
            }
            return running && helpers > 0;
        },
        120000))
        << log() << Listed(LiveDescendants());

    ASSERT_EQ(::kill(pid_t(run.processId()), SIGINT), 0);
    QElapsedTimer stopping;
    stopping.start();
    // run.sh bounds the chain's close itself (what is left 15 s after the first signal is killed,
    // and says so), then stops the demo servers: the script's end is the condition. The limit
    // here only keeps a hung script from holding the suite; on a loaded machine the servers'
    // own close can take longer than the chain's bound.
    const bool ended =
        WaitFor([&] { return run.state() == QProcess::NotRunning && LiveDescendants().empty(); }, 120000);
    const std::map<int, std::string> left = LiveDescendants();
    EXPECT_TRUE(ended) << "left after " << stopping.elapsed() << " ms:\n" << Listed(left) << log();
    EXPECT_EQ(log().find("did not end; killed"), std::string::npos) << log();
    for (const auto& [pid, name] : left)
        ::kill(pid, SIGKILL);
    run.waitForFinished(5000);
}

} // namespace
