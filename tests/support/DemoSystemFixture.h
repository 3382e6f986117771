#pragma once
// The demo broker with its message bus, for tests: DemoBroker --init, then nats-server from the
// configuration --init wrote, DemoBus connected as the service user, and the broker started with
// --bus-port, all on free 127.0.0.1 ports; the certificate gateway when a test asks for it. Stop
// (or the fixture going) stops them by pid in reverse order.

#include "DemoBrokerFixture.h"
#include "NatsServer.h"
#include "ReadyLine.h"
#include "msgbus/BusSession.h"

#include <QProcess>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>

class CDemoSystemFixture {
public:
    CDemoSystemFixture() = default;
    ~CDemoSystemFixture() { Stop(); }
    CDemoSystemFixture(const CDemoSystemFixture&) = delete;
    CDemoSystemFixture& operator=(const CDemoSystemFixture&) = delete;

    // False when a step fails; Output() says which.
    bool Start() {
        if (!m_broker.Initialised()) return Failed("DemoBroker --init failed:\n" + m_broker.Output());
        const std::string state = m_broker.State();
        if (!StartBus(state + "/nats-server.conf", state + "/nats-server.log"))
            return Failed("nats-server did not start:\n" + m_bus.LogText());
        if (!StartService()) return false;
        if (!m_broker.Start({"--bus-port", QString::number(m_bus.Port())}))
            return Failed("DemoBroker did not start:\n" + m_broker.Output());
        return true;
    }

    // "DemoCertGateway --init" on the broker's state, as run.sh runs it before the broker starts:
    // the demo CA the broker checks confirmations against and the users' initial certificates.
    bool InitCertificates() {
        std::string output;
        if (RunInit(QString(ZEL_BINARY_DIR) + "/Bin/DemoCertGateway", m_broker.State(), m_broker.Root(),
                    output))
            return true;
        return Failed("DemoCertGateway --init failed:\n" + output);
    }

    // The certificate gateway on the broker's state, as run.sh starts it once the broker runs: it
    // writes its address into the installation's Config/Vantor.ini and keeps the revocation list
    // the broker reads current. After InitCertificates.
    bool StartCertGateway() {
        m_gateway.start(QString(ZEL_BINARY_DIR) + "/Bin/DemoCertGateway",
                        {"--state", QString::fromStdString(m_broker.State()), "--install",
                         QString::fromStdString(m_broker.Root())});
        if (WaitForReadyLine(m_gateway, "DemoCertGateway ready").isEmpty())
            return Failed("DemoCertGateway did not start:\n" +
                          m_gateway.readAllStandardError().toStdString());
        return true;
    }

    void Stop() {
        StopProcess(m_gateway);
        m_broker.Stop();
        StopService();
        m_bus.Stop();
    }

    // The bus services (DemoBus) alone, connected to the running bus as the service user.
    bool StartService() {
        m_service.start(QString(ZEL_BINARY_DIR) + "/Bin/DemoBus", {"--state", QString::fromStdString(m_broker.State()),
                                                                   "--bus-port", QString::number(m_bus.Port())});
        if (WaitForReadyLine(m_service, "DemoBus ready").isEmpty())
            return Failed("DemoBus did not start:\n" + m_service.readAllStandardError().toStdString());
        return true;
    }
    void StopService() { StopProcess(m_service); }

    CDemoBrokerFixture& Broker() { return m_broker; }
    NatsServer& Bus() { return m_bus; }
    // DemoBus's exit code once stopped (0 for a clean stop on SIGTERM).
    int ServiceExitCode() const { return m_service.exitCode(); }
    const std::string& Output() const { return m_output; }

    // A bus user's password as --init drew it.
    std::string BusPassword(const std::string& user) const {
        return CProfile::GetString(m_broker.State() + "/bus-users.ini", user, "Password");
    }
    // A connected session of that bus user; null (with the reason in Output) when it fails.
    std::unique_ptr<CBusSession> OpenSession(CBusContext& context, const std::string& user,
                                             const BusSessionCallbacks& callbacks = {}) {
        const std::string host = m_bus.HostPort(), password = BusPassword(user);
        const std::string name = "HT.test/" + host + "/" + user;
        const char* props[] = {"SESSION_HOST",
                               host.c_str(),
                               "SESSION_VPN_NAME",
                               "demo",
                               "SESSION_USERNAME",
                               user.c_str(),
                               "SESSION_PASSWORD",
                               password.c_str(),
                               "SESSION_CLIENT_NAME",
                               name.c_str(),
                               "SESSION_CONNECT_TIMEOUT_MS",
                               "5000",
                               nullptr,
                               nullptr};
        std::unique_ptr<CBusSession> session;
        if (CBusSession::Create(props, context, callbacks, session) != kBusOk ||
            session->Connect() != kBusOk) {
            m_output += "cannot open a bus session as " + user + "\n";
            return nullptr;
        }
        return session;
    }

private:
    // --init found the bus port free, but tests run side by side, and another one's broker may
    // have drawn the same port before this bus binds it. The bus then listens where the kernel
    // puts it, and its configuration keeps that port, so that a restart finds it there again.
    bool StartBus(const std::string& config, const std::string& log) {
        if (m_bus.StartConfig(config, log)) return true;
        if (m_bus.LogText().find("address already in use") == std::string::npos) return false;
        return SetListenPort(config, "-1") && m_bus.StartConfig(config, log) &&
               SetListenPort(config, std::to_string(m_bus.Port()));
    }
    static bool SetListenPort(const std::string& config, const std::string& port) {
        std::ifstream in(config, std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), {}), out, line;
        std::istringstream lines(text);
        bool found = false;
        while (std::getline(lines, line)) {
            if (line.rfind("listen:", 0) == 0) {
                line = "listen: \"127.0.0.1:" + port + "\"";
                found = true;
            }
            out += line + "\n";
        }
        std::ofstream file(config, std::ios::binary | std::ios::trunc);
        return found && (file << out).good();
    }

    static void StopProcess(QProcess& process) {
        if (process.state() == QProcess::NotRunning) return;
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(10000)) process.kill();
        process.waitForFinished(5000);
    }

    bool Failed(const std::string& text) {
        m_output += text + "\n";
        return false;
    }

    CDemoBrokerFixture m_broker;
    NatsServer m_bus;
    QProcess m_service;
    QProcess m_gateway;
    std::string m_output;
};
