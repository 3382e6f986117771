// What idle or hostile peers can take from the broker. A connection that does not log in is closed
// when its login time is up, whatever it sends meanwhile; a full table makes room by closing the
// oldest connection that has not logged in (the file server: the one idle longest); a user holds
// a bounded number of sessions; and a flood of wrong passwords holds up no other client, nor keeps
// the right proxy password out.

#include "BrokerClient.h"
#include "DemoBrokerFixture.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/system/FileLimit.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

const std::string kBin = std::string(ZEL_BINARY_DIR) + "/Bin";
const char* const kUsers[] = {"DEMO01", "DEMO00023", "DEMO000052", "DEMO000071", "E123456784"};

std::string TableRequest(CBrokerClient& client) {
    return client.Frame(30001, std::string("Orvexa2/./ZelVerTbl.fgx\x01") + "0\x01");
}

// Nothing more comes on the connection and the server has not closed it.
bool StillOpen(QTcpSocket& socket) {
    socket.waitForReadyRead(50);
    return socket.state() == QAbstractSocket::ConnectedState && !socket.bytesAvailable();
}

bool ClosedWithin(QTcpSocket& socket, int ms) {
    return socket.state() != QAbstractSocket::ConnectedState || socket.waitForDisconnected(ms);
}

class ConnectionLimits : public ::testing::Test {
protected:
    void TearDown() override { CEnvMgr::Reset(); }

    bool Start(const QStringList& extra = {}) {
        if (!m_broker.Start(extra)) {
            ADD_FAILURE() << m_broker.Output();
            return false;
        }
        CEnvMgr::Reset(m_broker.Root() + "/Bin/Pelion");
        return m_crypto.Load(kBin) && m_crypto.MakeKey();
    }
    // The test's own side of a flood needs thousands of descriptors.
    static bool RaiseOwnFileLimit(rlim_t needed) {
        CFileLimit::Raise();
        return CFileLimit::Current() >= needed;
    }

    // A main-server connection with its session key.
    std::unique_ptr<CBrokerClient> Keyed(uint16_t port = 0) {
        auto client = std::make_unique<CBrokerClient>(port ? port : m_broker.MainPort());
        EXPECT_TRUE(client->Connected() && ExchangeKeys(*client, m_crypto));
        return client;
    }
    void SendLogin(CBrokerClient& client, const std::string& user, const std::string& password) {
        client.SendRaw(m_crypto.SealedFrame(client, 20000, LoginBody(user, password)));
    }
    // The login's error code; ~0 when no reply came.
    uint32_t LogIn(CBrokerClient& client, const std::string& user) {
        SendLogin(client, user, m_broker.Password(user));
        const CBrokerReply reply = client.Read();
        return reply.ok ? reply.header.errorCode : ~0u;
    }
    // A CONNECT to the main server with the proxy user's credentials (by default the right ones).
    std::string ConnectRequest(const std::string& password = {}) {
        const QByteArray credentials =
            QByteArray("proxy:") + (password.empty() ? m_broker.Password("proxy") : password).c_str();
        return "CONNECT 127.0.0.1:" + std::to_string(m_broker.MainPort()) +
               " HTTP/1.0\r\nProxy-Authorization: Basic " + credentials.toBase64().toStdString() + "\r\n\r\n";
    }
    // The proxy's status line for a CONNECT to the main server with the proxy user's credentials.
    std::string Tunnel(CBrokerClient& client) {
        client.SendRaw(ConnectRequest());
        if (!client.SkipHttpHead()) return {};
        return client.LastHead().substr(0, client.LastHead().find("\r\n"));
    }
    // Connections that send nothing, or (every keepAliveEvery-th) only the keep-alive frame.
    static void Open(std::vector<std::unique_ptr<QTcpSocket>>& into, uint16_t port, int count,
                     const std::string& keepAlive = {}, int keepAliveEvery = 2) {
        for (int i = 0; i < count; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost("127.0.0.1", port);
            if (!socket->waitForConnected(5000)) {
                ADD_FAILURE() << "connection " << i << " to port " << port << " was not made";
                return;
            }
            if (!keepAlive.empty() && i % keepAliveEvery == 0) {
                socket->write(keepAlive.data(), qint64(keepAlive.size()));
                socket->flush();
            }
            into.push_back(std::move(socket));
            // A pause now and then lets the broker take the connections in: past its listen
            // backlog the kernel drops the opening packet, and the retry comes a second later.
            if (i % 20 == 19) QThread::msleep(2);
        }
    }

    CDemoBrokerFixture m_broker;
    CClientCrypto m_crypto;
};

// Under an open-file limit of 1,024 each server's table takes 224 connections (and here the login
// time is long enough that only a full table closes what has not logged in). 64 logged-in
// sessions and 2,000 idle or keep-alive-only connections (1,000 to the main server, 700 to the
// file server, 300 to the proxy): a new client still logs in, fetches a file and opens a proxy
// tunnel; the sessions stay, a connection that only sends keep-alives goes as the oldest not
// logged in, and a file connection in use outlasts idle ones.
TEST_F(ConnectionLimits, FullTablesMakeRoomForANewClient) {
    if (!RaiseOwnFileLimit(3000)) GTEST_SKIP() << "the hard open-file limit is too low for the flood";
    m_broker.SetFileLimit(1024);
    ASSERT_TRUE(Start({"--login-timeout-ms", "300000"}));
    CBrokerClient chatty(m_broker.MainPort());
    CBrokerClient fileInUse(m_broker.FilePort(), true);
    std::vector<std::unique_ptr<CBrokerClient>> sessions;
    for (int i = 0; i < 64; ++i)
        sessions.push_back(Keyed());
    for (int i = 0; i < 64; ++i)
        SendLogin(*sessions[size_t(i)], kUsers[i % 5], m_broker.Password(kUsers[i % 5]));
    for (auto& session : sessions) {
        const CBrokerReply login = session->Read();
        ASSERT_TRUE(login.ok);
        ASSERT_EQ(login.header.errorCode, 0u);
    }

    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int round = 0; round < 20; ++round) {
        Open(flood, m_broker.MainPort(), 50, chatty.Frame(2, ""));
        Open(flood, m_broker.FilePort(), 35);
        Open(flood, m_broker.ProxyPort(), 15);
        // Keep-alives buy no main-server place before login; file requests keep a file
        // connection's place.
        if (chatty.Socket().state() == QAbstractSocket::ConnectedState) chatty.Call(2, "");
        fileInUse.SendRaw(TableRequest(fileInUse));
        const CBrokerReply file = fileInUse.Read();
        ASSERT_TRUE(file.ok) << round;
        ASSERT_EQ(file.header.errorCode, 0u);
    }
    EXPECT_TRUE(ClosedWithin(chatty.Socket(), 5000));
    EXPECT_TRUE(ClosedWithin(*flood.front(), 5000));
    EXPECT_TRUE(StillOpen(*flood.back()));

    auto client = Keyed();
    EXPECT_EQ(LogIn(*client, "DEMO01"), 0u);
    CBrokerClient file(m_broker.FilePort(), true);
    file.SendRaw(TableRequest(file));
    const CBrokerReply table = file.Read();
    ASSERT_TRUE(table.ok);
    EXPECT_EQ(table.header.errorCode, 0u);
    CBrokerClient proxy(m_broker.ProxyPort());
    EXPECT_EQ(Tunnel(proxy), "HTTP/1.0 200 Connection established");
    for (auto& session : sessions)
        EXPECT_EQ(session->Call(2, "").header.errorCode, 0u);
}

// A burst of connections to a broker that accepts none meanwhile (held still) waits in the
// kernel's queue, which holds as many as the server's table (224 here, Qt's default is 50): each
// is made at once, none dropped, and each server answers them once it goes on.
TEST_F(ConnectionLimits, ABurstOfConnectionsWaitsInTheListenQueue) {
    m_broker.SetFileLimit(1024);
    ASSERT_TRUE(Start());
    constexpr int kBurst = 200;
    m_broker.Pause(true);
    std::vector<std::unique_ptr<QTcpSocket>> burst;
    for (const uint16_t port : {m_broker.MainPort(), m_broker.FilePort(), m_broker.ProxyPort()})
        for (int i = 0; i < kBurst; ++i) {
            burst.push_back(std::make_unique<QTcpSocket>());
            burst.back()->connectToHost("127.0.0.1", port);
        }
    // A dropped opening packet is sent again only after a second, and again after three more: a
    // connection past the queue is still not made when the deadline (for a busy machine) is up.
    QElapsedTimer clock;
    clock.start();
    int made = 0;
    for (auto& socket : burst)
        made += socket->waitForConnected(int(std::max<qint64>(1, 10000 - clock.elapsed())));
    m_broker.Pause(false);
    EXPECT_EQ(made, 3 * kBurst);
    CBrokerClient main(m_broker.MainPort());
    EXPECT_EQ(main.Call(2, "").header.errorCode, 0u);
}

// 2,000 idle connections and 63 that send a keep-alive every second, under the usual limits: a new
// client logs in and fetches a file, and the held connections are closed 10 s after they opened.
TEST_F(ConnectionLimits, KeepAlivesBeforeLoginBuyNoTime) {
    if (!RaiseOwnFileLimit(3000)) GTEST_SKIP() << "the hard open-file limit is too low for the flood";
    ASSERT_TRUE(Start());
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    Open(idle, m_broker.MainPort(), 1000);
    Open(idle, m_broker.FilePort(), 1000);
    QElapsedTimer held;
    held.start();
    std::vector<std::unique_ptr<CBrokerClient>> chatty;
    for (int i = 0; i < 63; ++i) {
        chatty.push_back(std::make_unique<CBrokerClient>(m_broker.MainPort()));
        ASSERT_TRUE(chatty.back()->Connected());
    }

    auto client = Keyed();
    ASSERT_EQ(LogIn(*client, "DEMO01"), 0u);
    CBrokerClient file(m_broker.FilePort(), true);
    file.SendRaw(TableRequest(file));
    const CBrokerReply table = file.Read();
    ASSERT_TRUE(table.ok);
    EXPECT_EQ(table.header.errorCode, 0u);

    // Well inside their 10 s every keep-alive is answered...
    while (held.elapsed() < 7000) {
        for (auto& one : chatty)
            ASSERT_EQ(one->Call(2, "").header.errorCode, 0u) << held.elapsed() << " ms";
        QThread::msleep(1000);
    }
    // ...and then they are closed all the same, as are the main server's idle ones; the file
    // server's idle ones have 60 s.
    for (auto& one : chatty)
        EXPECT_TRUE(ClosedWithin(one->Socket(), 8000));
    for (size_t i = 0; i < 1000; ++i)
        EXPECT_TRUE(ClosedWithin(*idle[i], 5000)) << i;
    EXPECT_TRUE(StillOpen(*idle.back()));
    EXPECT_EQ(client->Call(2, "").header.errorCode, 0u);
}

// With short test time-outs: each server closes what waits too long (a file connection idle after
// its request, a main-server or proxy connection that has not logged in); a session logged in,
// directly or through a joined tunnel, stays until it logs out, and then has the login time again.
TEST_F(ConnectionLimits, EachServerClosesWhatWaitsTooLong) {
    ASSERT_TRUE(Start({"--login-timeout-ms", "4000", "--idle-timeout-ms", "2000"}));
    CBrokerClient file(m_broker.FilePort(), true), main(m_broker.MainPort()), proxy(m_broker.ProxyPort());
    file.SendRaw(TableRequest(file));
    EXPECT_TRUE(file.Read().ok);
    EXPECT_EQ(main.Call(2, "").header.errorCode, 0u);
    auto session = Keyed();
    ASSERT_EQ(LogIn(*session, "DEMO01"), 0u);
    CBrokerClient tunnel(m_broker.ProxyPort());
    ASSERT_EQ(Tunnel(tunnel), "HTTP/1.0 200 Connection established");
    ASSERT_TRUE(ExchangeKeys(tunnel, m_crypto));
    ASSERT_EQ(LogIn(tunnel, "DEMO00023"), 0u);

    EXPECT_TRUE(file.ClosedByServer());
    EXPECT_TRUE(main.ClosedByServer());
    EXPECT_TRUE(proxy.ClosedByServer());
    EXPECT_EQ(session->Call(2, "").header.errorCode, 0u);
    EXPECT_EQ(tunnel.Call(2, "").header.errorCode, 0u);
    EXPECT_EQ(CallSealed(*session, m_crypto, 20001, "").header.errorCode, 0u);
    EXPECT_TRUE(session->ClosedByServer());
}

// One user holds at most 16 sessions: the 17th login is refused until one of them logs out; a
// session that logs in again as its own user takes no second place.
TEST_F(ConnectionLimits, SessionsAreBoundedPerUser) {
    // Sixteen password hashes of a sanitizer build on a busy machine can outlast the usual 10 s
    // a connection has to log in.
    ASSERT_TRUE(Start({"--login-timeout-ms", "300000"}));
    std::vector<std::unique_ptr<CBrokerClient>> sessions;
    for (int i = 0; i < 17; ++i)
        sessions.push_back(Keyed());
    for (int i = 0; i < 16; ++i)
        SendLogin(*sessions[size_t(i)], "DEMO01", m_broker.Password("DEMO01"));
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(sessions[size_t(i)]->Read().header.errorCode, 0u) << i;
    EXPECT_EQ(LogIn(*sessions[16], "DEMO01"), 72102u);
    EXPECT_EQ(LogIn(*sessions[16], "DEMO00023"), 0u);
    EXPECT_EQ(LogIn(*sessions[0], "DEMO01"), 0u);
    EXPECT_EQ(CallSealed(*sessions[0], m_crypto, 20001, "").header.errorCode, 0u);
    EXPECT_EQ(LogIn(*sessions[16], "DEMO01"), 0u);
}

// Sixteen connections send wrong passwords at once, then another client (connected after them, so
// that a broker hashing on its event thread would come to it last) a keep-alive: its answer comes
// before most of theirs, since the hashes run off the event thread. A connection's own
// next request waits for its login reply; a guesser that hangs up before the answer still counts
// towards the lock.
TEST_F(ConnectionLimits, WrongPasswordFloodHoldsUpNoOtherClient) {
    // Sixteen password hashes of a sanitizer build on a busy machine can outlast the usual 10 s
    // a connection has to log in.
    ASSERT_TRUE(Start({"--login-timeout-ms", "300000"}));
    std::vector<std::unique_ptr<CBrokerClient>> guessers;
    for (int i = 0; i < 16; ++i)
        guessers.push_back(Keyed());
    CBrokerClient other(m_broker.MainPort());
    for (auto& guesser : guessers)
        SendLogin(*guesser, "NOBODY", "guess");
    EXPECT_EQ(other.Call(2, "").header.errorCode, 0u);
    int answeredFirst = 0;
    for (auto& guesser : guessers)
        if (guesser->Socket().bytesAvailable() || guesser->Socket().waitForReadyRead(0)) ++answeredFirst;
    EXPECT_LT(answeredFirst, 8) << answeredFirst;
    for (auto& guesser : guessers)
        EXPECT_EQ(guesser->Read().header.errorCode, 72100u);

    auto client = Keyed();
    client->SendRaw(m_crypto.SealedFrame(*client, 20000, LoginBody("DEMO01", m_broker.Password("DEMO01"))) +
                    client->Frame(2, ""));
    const CBrokerReply login = client->Read(), keepAlive = client->Read();
    EXPECT_EQ(login.header.trNumber, 20000u);
    EXPECT_EQ(login.header.errorCode, 0u);
    EXPECT_EQ(keepAlive.header.trNumber, 2u);
    EXPECT_EQ(CallSealed(*client, m_crypto, 20001, "").header.errorCode, 0u); // a sealed request after it

    for (int i = 0; i < 5; ++i) { // the lock comes with the fifth wrong password
        auto hangUp = Keyed();
        SendLogin(*hangUp, "DEMO000052", "guess");
        hangUp->Socket().disconnectFromHost();
    }
    QString log;
    for (int i = 0; i < 100 && !log.contains("login of DEMO000052 refused: locked"); ++i) {
        QThread::msleep(100);
        log += m_broker.StandardError();
    }
    EXPECT_TRUE(log.contains("login of DEMO000052 refused: locked")) << log.toStdString();
    auto owner = Keyed();
    EXPECT_EQ(LogIn(*owner, "DEMO000052"), 72101u);
}

// How many refusals the broker's lines of that kind stand for: a line as it is for one, a
// summary for the count it gives.
size_t Refusals(const std::string& log, const std::string& kind) {
    const std::string summary = " times since the last such line)";
    size_t count = 0;
    for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = log.substr(at, end - at);
        if (!line.starts_with(kind)) continue;
        count += line.ends_with(summary) ? std::stoul(line.substr(line.rfind(" (") + 2)) : 1;
    }
    return count;
}

size_t Lines(const std::string& log, const std::string& kind) {
    size_t count = 0;
    for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
        count += log.compare(at, kind.size(), kind) == 0;
    return count;
}

// 400 connections send a wrong proxy password each and hold their connections open. The checks
// waiting are capped: the first ones are hashed and answered 407, the rest refused unchecked with
// 503; and the right password sent once they are all out, asked again after a 503 as a client
// would, opens its tunnel meanwhile. The broker's error output tells every refusal, in at most a
// line a second of each kind.
TEST_F(ConnectionLimits, WrongProxyPasswordFloodKeepsTheRightOneOutBriefly) {
    if (!RaiseOwnFileLimit(1000)) GTEST_SKIP() << "the hard open-file limit is too low for the flood";
    // A login time long enough that no flood connection is closed before its answer on a busy
    // machine: every one must be answered.
    ASSERT_TRUE(Start({"--login-timeout-ms", "120000"}));
    QElapsedTimer elapsed;
    elapsed.start();
    constexpr int kFlood = 400;
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    Open(flood, m_broker.ProxyPort(), kFlood, ConnectRequest("guess"), 1);
    ASSERT_EQ(flood.size(), size_t(kFlood));

    std::string status;
    int rightRefused = 0;
    for (int attempt = 0; attempt < 5 && status != "HTTP/1.0 200 Connection established"; ++attempt) {
        CBrokerClient right(m_broker.ProxyPort());
        status = Tunnel(right);
        if (status != "HTTP/1.0 503 Service Unavailable") break;
        ++rightRefused;
    }
    EXPECT_EQ(status, "HTTP/1.0 200 Connection established");

    int wrong = 0, unchecked = 0;
    for (auto& socket : flood) {
        QByteArray answer = socket->readAll();
        while (!answer.contains("\r\n") && socket->waitForReadyRead(20000))
            answer += socket->readAll();
        const QByteArray line = answer.left(answer.indexOf("\r\n"));
        if (line == "HTTP/1.0 407 Proxy Authentication Required") ++wrong;
        else if (line == "HTTP/1.0 503 Service Unavailable") ++unchecked;
        else ADD_FAILURE() << "a flood connection was answered \"" << line.toStdString() << "\"";
    }
    EXPECT_GT(wrong, 0);
    EXPECT_GT(unchecked, 0);

    const std::string wrongKind = "proxy: 407 ", uncheckedKind = "proxy: 503 ";
    std::string log;
    for (int i = 0; i < 600 && (Refusals(log, wrongKind) < size_t(wrong) ||
                                Refusals(log, uncheckedKind) < size_t(unchecked + rightRefused));
         ++i) {
        QThread::msleep(100);
        log += m_broker.StandardError().toStdString();
    }
    EXPECT_EQ(Refusals(log, wrongKind), size_t(wrong)) << log;
    EXPECT_EQ(Refusals(log, uncheckedKind), size_t(unchecked + rightRefused)) << log;
    const size_t seconds = size_t(elapsed.elapsed() / 1000) + 2;
    EXPECT_LE(Lines(log, wrongKind), seconds) << log;
    EXPECT_LE(Lines(log, uncheckedKind), seconds) << log;
}

// 1,100 idle connections against a broker started under a soft limit of 1,024 open files: a new
// client is still answered.
TEST_F(ConnectionLimits, IdleFloodUnderTheUsualFileLimitLeavesServiceForOthers) {
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max < 4096) GTEST_SKIP() << "the hard open-file limit is too low for the flood";
    // The broker inherits the usual soft limit; this test keeps its own higher one for the flood.
    struct rlimit usual = saved;
    usual.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &usual), 0);
    const bool started = m_broker.Start();
    struct rlimit own = saved;
    own.rlim_cur = saved.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
    ASSERT_TRUE(started) << m_broker.Output();

    std::vector<std::unique_ptr<QTcpSocket>> idle;
    Open(idle, m_broker.FilePort(), 1100);
    QThread::msleep(500); // the broker takes them in
    CBrokerClient client(m_broker.MainPort());
    ASSERT_TRUE(client.Connected());
    CBrokerReply key = client.Call(10, "");
    ASSERT_TRUE(key.ok);
    EXPECT_EQ(key.header.errorCode, 0u);
    idle.clear();
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

} // namespace
