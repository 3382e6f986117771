#pragma once
// The demo certificate gateway for tests: the demo broker's state made by "DemoBroker --init"
// (through CDemoBrokerFixture, whose broker is not started), "DemoCertGateway --init" run once,
// then the gateway started on a free 127.0.0.1 port and stopped by its pid when the fixture goes.

#include "DemoBrokerFixture.h"
#include "ErrorLog.h"
#include "ReadyLine.h"
#include "ZelCommon/files/FileBytes.h"

#include <QProcess>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <sys/types.h>
#include <thread>

class CDemoCertGatewayFixture {
public:
    // Files to place in the installation root before --init (relative path -> bytes), and what
    // to lay into the broker's state folder before the gateway's --init (an older state).
    explicit CDemoCertGatewayFixture(const std::vector<std::pair<std::string, std::string>>& files = {},
                                     const std::function<void(const std::string& state)>& beforeInit = {})
        : m_broker(files) {
        if (!m_broker.Initialised()) return;
        if (beforeInit) beforeInit(State());
        m_initialised = Init();
    }
    ~CDemoCertGatewayFixture() { Stop(); }
    CDemoCertGatewayFixture(const CDemoCertGatewayFixture&) = delete;
    CDemoCertGatewayFixture& operator=(const CDemoCertGatewayFixture&) = delete;

    // Runs "DemoCertGateway --init" (again); its output is kept.
    bool Init() {
        m_output.clear();
        return RunInit(Program(), State(), Root(), m_output);
    }

    // Starts the gateway (with extra arguments) and waits for its ready line; false (with the
    // output, the error output included, kept) when it fails.
    bool Start(const QStringList& extra = {}) {
        if (!m_initialised) return false;
        m_errors.Attach(m_process);
        m_process.start(Program(), QStringList{"--state", QString::fromStdString(State()), "--install",
                                               QString::fromStdString(Root())} +
                                       extra);
        if (!m_process.waitForStarted(10000)) return false;
        // "DemoCertGateway ready port=<port> validity=<port>"
        const QByteArray line = WaitForReadyLine(m_process, "DemoCertGateway ready port=", &m_output);
        if (line.isEmpty()) {
            Stop();
            m_output += ErrorOutput().toStdString();
            return false;
        }
        const QList<QByteArray> words = line.split(' ');
        m_port = words.value(2).mid(5).toUShort();
        m_validityPort = words.value(3).mid(9).toUShort();
        return m_port != 0 && m_validityPort != 0;
    }
    void Stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(10000)) m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Replaces the scenario file; the gateway reads it again on its next request. The file's time
    // has a fine grain, but a rewrite within the same instant with the same size would go
    // unnoticed, hence the short pause.
    void SetScenario(const std::string& text) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        CFileBytes::WriteReplacing(State() + "/scenario.ini", text);
    }

    std::string Root() const { return m_broker.Root(); }
    std::string State() const { return m_broker.State(); }
    std::string GatewayFolder() const { return State() + "/certgateway"; }
    uint16_t Port() const { return m_port; }
    // The certificate validity check's TLS port.
    uint16_t ValidityPort() const { return m_validityPort; }
    bool Initialised() const { return m_initialised; }
    const std::string& Output() const { return m_output; }
    // What the gateway wrote to its error output since the last call.
    QString ErrorOutput() { return m_errors.ReadNew(); }
    // A demo user's password from the broker's credentials note.
    std::string Password(const std::string& user) const { return m_broker.Password(user); }

private:
    static QString Program() { return QString(ZEL_BINARY_DIR) + "/Bin/DemoCertGateway"; }

    CDemoBrokerFixture m_broker;
    QProcess m_process;
    bool m_initialised = false;
    std::string m_output;
    CErrorLog m_errors{m_broker.Folder() + "/gateway-errors.log"};
    uint16_t m_port = 0;
    uint16_t m_validityPort = 0;
};
