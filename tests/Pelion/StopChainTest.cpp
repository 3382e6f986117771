// Ctrl-C on run.sh, headless: run.sh runs from a prepared tree (the built programs and a laid-out
// installation). With the certificate manager open (the demo user with a certificate to confirm
// chooses 下載憑證, the manager starts with its web engine's helpers), 20 s after SIGINT no process
// of the chain is left: not the main client, the communications program, the certificate manager
// and its helpers, nor the demo broker and its bus. With the bus restarted by hand on the chain's
// state folder, the hand-started servers end with the chain and another folder's server stays.

#include "NatsServer.h"
#include "ScreenChain.h"

#include <QProcess>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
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

// The pids of the live processes running this program.
std::vector<int> ProcessesOf(const fs::path& program) {
    std::vector<int> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code unreadable;
        if (fs::read_symlink(entry.path() / "exe", unreadable) != program) continue;
        const std::string stat = ProcFile(entry.path() / "stat");
        const size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z')
            found.push_back(std::stoi(name));
    }
    return found;
}

// True when a server accepts connections on this loopback port.
bool Listening(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// The words of a process's command line.
std::vector<std::string> CommandLine(int pid) {
    const std::string text = ProcFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\0', at);
        words.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return words;
}

// A tree as run.sh's ZEL_RUN_TREE takes it: the built programs and a laid-out installation, and
// run.sh started on it headless with the test channel.
struct RunTree {
    RunTree() : tree(fs::canonical(dir.path())), root((tree / "install").string()) {
        fs::create_directory_symlink(fs::path(ZEL_BINARY_DIR) / "Bin", tree / "Bin");
        fs::create_directories(root);
        LayOutInstallation(root, true);
        fs::copy_file(fs::path(ZEL_BINARY_DIR) / "Bin/Vantor", tree / "install/Bin/Vantor");
    }
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZEL_RUN_TREE", QString::fromStdString(tree.string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ZEL_SCREENSHOT_DIR", QString::fromStdString((tree / "shots").string()));
        env.insert("ZEL_TEST_CHANNEL", "1");
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        return env;
    }
    void Start(QProcess& run, const QProcessEnvironment& env, const QStringList& arguments) const {
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.setStandardOutputFile(QString::fromStdString((tree / "run.log").string()));
        run.start(QString(ZEL_SOURCE_DIR) + "/run.sh", arguments);
    }
    std::string Log() const { return Read(tree / "run.log"); }

    TempDir dir;
    const fs::path tree;
    const std::string root;
};

TEST(StopChain, CtrlCEndsTheWholeChainWithTheCertificateManagerOpen) {
    // Orphans of the chain (the programs run.sh's launcher starts detached) come to this process,
    // so whatever is left of the chain is found below it.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    RunTree prepared;
    const std::string& root = prepared.root;
    QProcessEnvironment env = prepared.Environment();
    // The web engine runs with its helpers, as it does for a user (the tests may run as root).
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QProcess run;
    prepared.Start(run, env, {"--user", "E123456784"});
    ASSERT_TRUE(run.waitForStarted());
    const auto log = [&] { return prepared.Log(); };

    // The certificate confirmation shows before the main window; its 下載憑證 starts the manager.
    CScreenDriver driver(root);
    ASSERT_TRUE(driver.Until(
        {"caption", "modal"}, [](const std::string& c) { return c == "憑證認證"; }, 180000))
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

TEST(StopChain, CtrlCEndsTheServersRestartedByHandOnItsStateFolderAndNoOthers) {
    const std::string nats = NatsServer::Binary();
    ASSERT_FALSE(nats.empty());
    RunTree prepared;
    const fs::path& tree = prepared.tree;
    const fs::path state = tree / "demo/state";
    QProcessEnvironment env = prepared.Environment();
    env.remove("QTWEBENGINE_DISABLE_SANDBOX");
    QProcess run;
    prepared.Start(run, env, {});
    ASSERT_TRUE(run.waitForStarted());
    const auto log = [&] { return prepared.Log(); };

    // The communications program runs in the chain's environment, which it hands the certificate
    // manager: as root with the web engine's sandbox off, so that the manager can open.
    std::vector<int> pelion;
    ASSERT_TRUE(WaitFor(
        [&] { return !(pelion = ProcessesOf(fs::path(prepared.root) / "Bin/Pelion")).empty(); }, 180000))
        << log();
    // Found by its executable, it may still be inside its exec, with its environment not yet in
    // place (read as empty): the test's own variable tells that it is.
    const std::string environFile = "/proc/" + std::to_string(pelion.front()) + "/environ";
    std::string environment;
    ASSERT_TRUE(WaitFor(
        [&] { return (environment = ProcFile(environFile)).find("ZEL_RUN_TREE=") != std::string::npos; }, 30000))
        << environment.size() << " bytes of environment";
    EXPECT_EQ(environment.find(std::string("QTWEBENGINE_DISABLE_SANDBOX=1") + '\0') != std::string::npos,
              ::geteuid() == 0);
    const std::string marker = "message bus: nats://127.0.0.1:";
    const std::string text = log();
    ASSERT_NE(text.find(marker), std::string::npos) << text;
    const int port = std::atoi(text.c_str() + text.find(marker) + marker.size());

    // The bus and its services, stopped and started again by hand with the commands README gives,
    // the paths taken from the tree as the user's terminal would.
    const fs::path bus = fs::canonical(fs::path(ZEL_BINARY_DIR) / "Bin/DemoBus");
    for (const fs::path& program : {bus, fs::canonical(nats)}) {
        std::vector<int> chain;
        for (int pid : ProcessesOf(program)) {
            const std::vector<std::string> words = CommandLine(pid);
            if (std::find(words.begin(), words.end(), state.string()) != words.end() ||
                std::find(words.begin(), words.end(), (state / "nats-server.conf").string()) != words.end())
                chain.push_back(pid);
        }
        ASSERT_EQ(chain.size(), 1u) << program;
        ::kill(chain.front(), SIGTERM);
        // Gone, or ended and not yet collected by run.sh.
        const std::string stat = "/proc/" + std::to_string(chain.front()) + "/stat";
        ASSERT_TRUE(WaitFor(
            [&] { return ProcFile(stat).empty() || ProcFile(stat).find(") Z ") != std::string::npos; },
            30000));
    }
    QProcess handNats, handBus;
    for (QProcess* hand : {&handNats, &handBus}) {
        hand->setWorkingDirectory(QString::fromStdString(tree.string()));
        hand->setProcessChannelMode(QProcess::MergedChannels);
    }
    handNats.start(QString::fromStdString(nats), {"-c", "demo/state/nats-server.conf"});
    ASSERT_TRUE(WaitFor([&] { return Listening(port); }, 30000));
    handBus.start("Bin/DemoBus", {"--state", "demo/state", "--bus-port", QString::number(port)});
    QByteArray busOutput;
    ASSERT_TRUE(WaitFor(
        [&] {
            busOutput += handBus.readAll();
            return busOutput.contains("DemoBus ready") || handBus.state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_EQ(handBus.state(), QProcess::Running) << busOutput.toStdString();
    // A server of another state folder (another tree's chain), run by the same program.
    NatsServer other;
    ASSERT_TRUE(other.Start());

    ASSERT_EQ(::kill(pid_t(run.processId()), SIGINT), 0);
    EXPECT_TRUE(WaitFor([&] { return run.state() == QProcess::NotRunning; }, 120000)) << log();
    EXPECT_TRUE(WaitFor(
        [&] { return handNats.state() == QProcess::NotRunning && handBus.state() == QProcess::NotRunning; },
        30000))
        << log();
    EXPECT_FALSE(Listening(port)) << "the next run.sh would find its bus port taken";
    EXPECT_TRUE(Listening(other.Port()));
    EXPECT_EQ(log().find("did not end; killed"), std::string::npos) << log();
    for (QProcess* left : {&run, &handNats, &handBus})
        if (left->state() != QProcess::NotRunning) {
            left->kill();
            left->waitForFinished(5000);
        }
}

} // namespace
