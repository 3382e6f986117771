#pragma once
// The demo broker for tests: an installation root and a state folder in a temporary folder,
// "DemoBroker --init" run once, then the broker started on free 127.0.0.1 ports and stopped by
// its pid when the fixture goes. The shipped code files are copied into the root, since the
// broker serves its master data from them.

#include "ErrorLog.h"
#include "ReadyLine.h"
#include "TempDir.h"
#include "ZelCommon/files/Profile.h"

#include <QProcess>
#include <QStringList>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>

class CDemoBrokerFixture {
public:
    // Files to place in the installation root before --init (relative path -> bytes).
    explicit CDemoBrokerFixture(const std::vector<std::pair<std::string, std::string>>& files = {}) {
        std::filesystem::create_directories(Root() + "/Data");
        std::filesystem::copy(std::string(ZEL_SOURCE_DIR) + "/installation/Data/Code", Root() + "/Data/Code",
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(Root() + "/Form");
        std::filesystem::create_directories(Root() + "/Config");
        for (const auto& [path, bytes] : files)
            m_dir.Write("root/" + path, bytes);
        m_initialised = Init();
    }
    ~CDemoBrokerFixture() { Stop(); }
    CDemoBrokerFixture(const CDemoBrokerFixture&) = delete;
    CDemoBrokerFixture& operator=(const CDemoBrokerFixture&) = delete;

    // Before Start: the broker runs under this open-file limit (soft and hard), as on a machine
    // whose limit is that low.
    void SetFileLimit(rlim_t limit) {
        m_process.setChildProcessModifier([limit] {
            const struct rlimit files { limit, limit };
            ::setrlimit(RLIMIT_NOFILE, &files);
        });
    }

    // Starts the broker and waits for its ready line; false (with the output, the error output
    // included, kept) when it fails. The ports --init drew were free then, but a server of another
    // test may have drawn and taken one of them since: a first start refused for that draws them
    // again.
    bool Start(const QStringList& extra = {}) {
        if (!m_initialised) return false;
        const bool first = !m_mainPort;
        for (int attempt = 1;; ++attempt) {
            if (Launch(extra)) return true;
            const QString errors = StandardError();
            m_initOutput += errors.toStdString();
            if (!first || attempt == 3 || !errors.contains("is taken by another program")) return false;
            std::filesystem::remove(State() + "/ports.ini");
            if (!Init()) return false;
        }
    }
    void Stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(10000)) m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Ends the broker at once, as a crash would (SIGKILL).
    void Kill() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Holds the broker still (SIGSTOP), as a broker too busy to accept would be, or lets it go on.
    void Pause(bool paused) {
        if (m_process.state() != QProcess::NotRunning)
            ::kill(pid_t(m_process.processId()), paused ? SIGSTOP : SIGCONT);
    }

    std::string Root() const { return m_dir.str() + "/root"; }
    // Writes a file below the fixture's folder ("state/...", "root/...").
    void Write(const std::string& path, const std::string& bytes) const { m_dir.Write(path, bytes); }
    std::string State() const { return m_dir.str() + "/state"; }
    uint16_t MainPort() const { return m_mainPort; }
    uint16_t FilePort() const { return m_filePort; }
    uint16_t ProxyPort() const { return m_proxyPort; }
    bool Initialised() const { return m_initialised; }
    // What --init and the broker wrote to their output so far (for failure messages).
    const std::string& Output() const { return m_initOutput; }
    // What the broker wrote to its error output since the last call.
    QString StandardError() { return m_errors.ReadNew(); }
    // The fixture's own folder: the root, the state and the servers' error output are below it.
    std::string Folder() const { return m_dir.str(); }
    // A demo user's password from the credentials note that --init writes.
    std::string Password(const std::string& user) const {
        return CProfile::GetString(State() + "/demo-credentials.ini", user, "Password");
    }

    static QString Program() { return QString(ZEL_BINARY_DIR) + "/Bin/DemoBroker"; }

private:
    // Runs "DemoBroker --init"; its output is kept.
    bool Init() { return RunInit(Program(), State(), Root(), m_initOutput); }
    bool Launch(const QStringList& extra) {
        m_errors.Attach(m_process);
        m_process.start(Program(), QStringList{"--state", QString::fromStdString(State()), "--install",
                                               QString::fromStdString(Root())} +
                                       extra);
        if (!m_process.waitForStarted(10000)) return false;
        const QByteArray line = WaitForReadyLine(m_process, "DemoBroker ready ", &m_initOutput);
        if (line.isEmpty()) {
            // Ended, or stopped here, so that its error output is whole and a new start may follow.
            Kill();
            return false;
        }
        for (const QByteArray& item : line.mid(17).split(' ')) {
            QList<QByteArray> pair = item.split('=');
            if (pair.size() == 2)
                (pair[0] == "main"   ? m_mainPort
                 : pair[0] == "file" ? m_filePort
                                     : m_proxyPort) = pair[1].toUShort();
        }
        return m_mainPort && m_filePort && m_proxyPort;
    }

    TempDir m_dir;
    QProcess m_process;
    bool m_initialised = false;
    std::string m_initOutput;
    uint16_t m_mainPort = 0, m_filePort = 0, m_proxyPort = 0;
    CErrorLog m_errors{m_dir.str() + "/broker-errors.log"};
};
