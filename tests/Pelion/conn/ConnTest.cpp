// The connections against fake servers: frames, segments, the end of a connection, the retry
// rule, the proxy exchange and the packet log.
#include "../ConnTestSupport.h"
#include "Pelion/frames/ConnMsgTTbl.h"
#include "Pelion/conn/ConnTCPFileServer.h"
#include "Pelion/conn/ConnTCPMainServer.h"
#include "Pelion/frames/ServerPacket.h"
#include "TempDir.h"
#include "ZelCommon/files/EnvMgr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/tcp.h>
#include <sys/stat.h>

namespace {

class ConnTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order and fill reports, which the server pushes.
        m_root.Write("Data/Realconfig.cfg", "190082 82\n190083 83\n190084 84\n190085 85\n");
        std::filesystem::create_directories(m_root.path() / "Temp");
        std::filesystem::create_directories(m_root.path() / "Bin");
        CEnvMgr::Reset((m_root.path() / "Bin" / "Pelion").string());
        m_table.Load();
    }
    void TearDown() override { CEnvMgr::Reset(); }

    template <class Conn> void Prepare(Conn& conn) {
        conn.SetOwner(m_owner.Hwnd());
        conn.SetTRTable(&m_table);
    }

    TempDir m_root;
    CConnMsgTTbl m_table;
    CTestOwner m_owner;
};

uint32_t TrOf(const std::string& frame) {
    ServerPacketHeader header;
    ServerPacketHeader::Read(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), header);
    return header.trNumber;
}

TEST_F(ConnTest, MainServerJoinsSegmentsMapsTypesAndEndsOnAnOversizedLength) {
    CFakeServer server([](int fd) {
        ASSERT_TRUE(CFakeServer::ReadFrames(fd, 3));
        CFakeServer::SendAll(fd, OnWire(MakeFrame(999, "one", 1, 1)) + OnWire(MakeFrame(999, "two", 1, 1)));
        CFakeServer::SendAll(fd, OnWire(MakeFrame(999, "three", 1, 0)));
        CFakeServer::SendAll(fd, OnWire(MakeFrame(50000, "service", 2)));
        CFakeServer::SendAll(fd, OnWire(MakeFrame(30000, "version", 3)));
        // Frames still queued when a connection ends are dropped: let these reach the owner.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // A length no frame may have: the connection ends without allocating it.
        CFakeServer::SendAll(fd, std::string("\xFF\xFF\xFF\xF0", 4));
        CFakeServer::ReadUntilClosed(fd);
    });
    CConnTCPMainServer conn;
    Prepare(conn);
    ASSERT_TRUE(conn.Connect(server.Address(), ""));
    for (uint32_t tr : {999, 50000, 30000})
        ASSERT_TRUE(Ask(conn, tr));
    ASSERT_TRUE(m_owner.WaitFor([&] { return m_owner.DisconnectNotices() == 1; }));
    m_owner.Pump(100);
    const auto& packets = m_owner.record.packets;
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].connId, 1u);
    EXPECT_EQ(packets[0].type, 5); // unknown TR: a result
    EXPECT_EQ(packets[0].frame, MakeFrame(999, "onetwothree", 1, 1));
    // The owner opens a service reply too, in its turn among the sealed bodies.
    EXPECT_EQ(TrOf(packets[1].frame), 50000u);
    EXPECT_EQ(packets[1].type, PT_SERVICE);
    EXPECT_EQ(TrOf(packets[2].frame), 30000u);
    EXPECT_EQ(packets[2].type, PT_VERSION_NUMBER);
    EXPECT_EQ(m_owner.record.notices.front(), (std::pair<uint64_t, int64_t>{1, 1}));
    EXPECT_EQ(m_owner.record.notices.back(), (std::pair<uint64_t, int64_t>{2, 1}));
    conn.WaitThreadsEnd();
    EXPECT_EQ(conn.GetRunningCount(), 0);
    EXPECT_FALSE(conn.IsConnected());
}

std::string ReadLog(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ConnTest, ABodyCutShortThenSilenceEndsTheConnectionAtTheReceiveTimeOut) {
    CFakeServer server([&](int fd) {
        // The header promises 100 body bytes; 10 come, then nothing.
        const std::string wire = OnWire(MakeFrame(999, std::string(100, 'b')));
        CFakeServer::SendAll(fd, wire.substr(0, 4 + ServerPacketHeader::kSize + 10));
        CFakeServer::ReadUntilClosed(fd, 10000);
    });
    CConnTCPMainServer conn;
    Prepare(conn);
    const std::string log = m_root.str() + "/PelionMainServer.log";
    ASSERT_TRUE(conn.OpenLog(log, "w+t"));
    conn.SetReceiveTimeout(std::chrono::milliseconds(300));
    ASSERT_TRUE(conn.Connect(server.Address(), ""));
    ASSERT_TRUE(m_owner.WaitFor([&] { return m_owner.DisconnectNotices() == 1; }, 5000));
    conn.WaitThreadsEnd();
    EXPECT_TRUE(m_owner.record.packets.empty());
    // The failure texts go to the close log as they are.
    EXPECT_NE(ReadLog(CEnvMgr::GetTempDir() + "/PelionClose.log").find("RECEIVE TIME-OUT"), std::string::npos);
    EXPECT_EQ(CConnTCP::kReceiveTimeout, std::chrono::milliseconds(30000));
    // An idle connection between frames is no time-out.
    CFakeServer idle([](int fd) {
        ASSERT_TRUE(CFakeServer::ReadFrames(fd, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        CFakeServer::SendAll(fd, OnWire(MakeFrame(999, "late", 1)));
        CFakeServer::ReadUntilClosed(fd, 3000);
    });
    CTestOwner owner;
    CConnTCPMainServer quiet;
    quiet.SetOwner(owner.Hwnd());
    quiet.SetReceiveTimeout(std::chrono::milliseconds(300));
    ASSERT_TRUE(quiet.Connect(idle.Address(), ""));
    ASSERT_TRUE(Ask(quiet, 999));
    ASSERT_TRUE(owner.WaitFor([&] { return !owner.record.packets.empty(); }));
    EXPECT_EQ(owner.DisconnectNotices(), 0);
    quiet.SetTerminate(CONN_TERM_INTR);
    quiet.WaitThreadsEnd();
}

// Every frame must be the reply of a request still waiting (its sequence, TR and request key) or
// of a type the server pushes; anything else is dropped, the connection stays. The session is
// keyed (request 1, TR 11), as it must be for pushed frames, so every frame comes sealed.
// Before the session key a frame that is not the reply of its request is dropped and the
// connection goes on.
TEST_F(ConnTest, FramesThatAreNotTheRepliesOfTheirRequestsAreDroppedBeforeTheKey) {
    CFakeServer server([&](int fd) {
        ASSERT_TRUE(CFakeServer::ReadFrames(fd, 3));
        // A first segment of TR 999 key 5, then a forged last one of TR 10020 with its sequence:
        // the forgery goes, the genuine tail completes the reply.
        CFakeServer::SendAll(fd, OnWire(MakeFrame(999, "real", 1, 1, 5)) + OnWire(MakeFrame(10020, "forged", 1, 0, 5)));
        CFakeServer::SendAll(fd, OnWire(MakeFrame(999, "tail", 1, 0, 5)));
        // Another request key under a waiting sequence, a sequence nobody asked with, and a
        // reply of a request already answered.
        CFakeServer::SendAll(fd, OnWire(MakeFrame(999, "b", 2, 0, 7)) + OnWire(MakeFrame(999, "x", 9, 0, 8)) +
                                     OnWire(MakeFrame(999, "again", 1, 0, 5)));
        CFakeServer::SendAll(fd, OnWire(MakeFrame(999, "good", 3, 1, 8)) + OnWire(MakeFrame(999, "reply", 3, 0, 8)));
        CFakeServer::ReadUntilClosed(fd, 3000);
    });
    CConnTCPMainServer conn;
    Prepare(conn);
    ASSERT_TRUE(conn.OpenLog(m_root.str() + "/PelionMainServer.log", "w+t"));
    ASSERT_TRUE(conn.Connect(server.Address(), ""));
    ASSERT_TRUE(Ask(conn, 999, 5));
    ASSERT_TRUE(Ask(conn, 999, 6));
    ASSERT_TRUE(Ask(conn, 999, 8));
    ASSERT_TRUE(m_owner.WaitFor([&] { return m_owner.record.packets.size() == 2; }));
    m_owner.Pump(200);
    ASSERT_EQ(m_owner.record.packets.size(), 2u);
    EXPECT_EQ(m_owner.record.packets[0].frame, MakeFrame(999, "realtail", 1, 1, 5));
    EXPECT_EQ(m_owner.record.packets[1].frame, MakeFrame(999, "goodreply", 3, 1, 8));
    EXPECT_EQ(m_owner.DisconnectNotices(), 0);
    const std::string text = ReadLog(CEnvMgr::GetTempDir() + "/PelionClose.log");
    for (const char* line : {"PROTOCOL ERROR: a frame that is not the reply of its request (TR 10020 key 5 sequence 1)",
                             "PROTOCOL ERROR: a frame that is not the reply of its request (TR 999 key 7 sequence 2)",
                             "PROTOCOL ERROR: a frame that answers no request (TR 999 key 8 sequence 9)",
                             "PROTOCOL ERROR: a frame that answers no request (TR 999 key 5 sequence 1)"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    conn.SetTerminate(CONN_TERM_INTR);
    conn.WaitThreadsEnd();
}

// Once keyed, each sealed body has its turn in the count that the owner opens them by, and the
// server writes a reply's segments together: a frame the connection cannot place ends it at once.
// Requests: the key (1), TR 999 with keys 5 and 6 (2, 3).
TEST_F(ConnTest, AFrameAKeyedConnectionCannotPlaceEndsIt) {
    const auto frame = [](uint32_t tr, const char* body, uint16_t sequence, uint8_t more, uint16_t key) {
        return OnWire(Sealed(MakeFrame(tr, body, sequence, more, key)));
    };
    const std::string reply = frame(999, "whole", 2, 0, 5);
    struct Case {
        const char* name;
        std::string wire;
        const char* log;
    };
    const Case cases[] = {
        {"a reply of another request key", reply + frame(999, "b", 3, 0, 7),
         "a frame that is not the reply of its request (TR 999 key 7 sequence 3)"},
        {"a reply of another TR", reply + frame(998, "b", 3, 0, 6),
         "a frame that is not the reply of its request (TR 998 key 6 sequence 3)"},
        {"a reply of a request never sent", reply + frame(999, "x", 9, 0, 8),
         "a frame that answers no request (TR 999 key 8 sequence 9)"},
        {"a reply of a request already answered", reply + frame(999, "again", 2, 0, 5),
         "a frame that answers no request (TR 999 key 5 sequence 2)"},
        {"a report of a TR the table does not know", reply + frame(190099, "r", 0, 0, 0),
         "a frame that answers no request (TR 190099 key 0 sequence 0)"},
        {"a report inside a reply", reply + frame(999, "one", 3, 1, 6) + frame(190085, "r", 0, 0, 0),
         "a frame inside another reply (TR 190085 key 0 sequence 0)"},
        {"two replies interleaved", frame(999, "one", 2, 1, 5) + frame(999, "two", 3, 1, 6),
         "a frame inside another reply (TR 999 key 6 sequence 3)"},
        {"a report with the more-segments flag, then another",
         reply + frame(190085, "r1", 0, 1, 0) + frame(190084, "r2", 0, 0, 0),
         "a frame inside another reply (TR 190084 key 0 sequence 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestOwner owner;
        CFakeServer server([&](int fd) {
            ASSERT_TRUE(CFakeServer::ReadFrames(fd, 3));
            CFakeServer::SendAll(fd, OnWire(MakeFrame(11, "", 1)) + c.wire);
            CFakeServer::ReadUntilClosed(fd, 30000);
        });
        CConnTCPMainServer conn;
        conn.SetOwner(owner.Hwnd());
        conn.SetTRTable(&m_table);
        ASSERT_TRUE(conn.OpenLog(m_root.str() + "/PelionMainServer.log", "w+t"));
        ASSERT_TRUE(conn.Connect(server.Address(), ""));
        ASSERT_TRUE(Ask(conn, 11));
        ASSERT_TRUE(Ask(conn, 999, 5));
        ASSERT_TRUE(Ask(conn, 999, 6));
        ASSERT_TRUE(owner.WaitFor([&] { return owner.DisconnectNotices() == 1; }, 30000));
        owner.Pump(100);
        // Nothing of the frame or after it reached the owner (the whole reply before it may have,
        // unless the end came first).
        const auto& packets = owner.record.packets;
        ASSERT_GE(packets.size(), 1u);
        EXPECT_EQ(packets[0].frame, MakeFrame(11, "", 1));
        EXPECT_LE(packets.size(), c.wire.starts_with(reply) ? 2u : 1u);
        if (packets.size() > 1) EXPECT_EQ(packets[1].frame, Sealed(MakeFrame(999, "whole", 2, 0, 5)));
        EXPECT_NE(ReadLog(CEnvMgr::GetTempDir() + "/PelionClose.log").find(std::string("PROTOCOL ERROR: ") + c.log),
                  std::string::npos);
        conn.WaitThreadsEnd();
    }
    // The same frames in their places: replies whole one after the other, a report between them.
    CTestOwner owner;
    CFakeServer server([&](int fd) {
        ASSERT_TRUE(CFakeServer::ReadFrames(fd, 3));
        CFakeServer::SendAll(fd, OnWire(MakeFrame(11, "", 1)) + frame(999, "one", 2, 1, 5) + frame(999, "two", 2, 0, 5) +
                                     frame(190085, "r", 0, 0, 0) + frame(999, "three", 3, 0, 6));
        CFakeServer::ReadUntilClosed(fd, 3000);
    });
    CConnTCPMainServer conn;
    conn.SetOwner(owner.Hwnd());
    conn.SetTRTable(&m_table);
    ASSERT_TRUE(conn.Connect(server.Address(), ""));
    ASSERT_TRUE(Ask(conn, 11));
    ASSERT_TRUE(Ask(conn, 999, 5));
    ASSERT_TRUE(Ask(conn, 999, 6));
    ASSERT_TRUE(owner.WaitFor([&] { return owner.record.packets.size() == 4; }));
    owner.Pump(200);
    EXPECT_EQ(owner.record.packets.size(), 4u);
    EXPECT_EQ(owner.DisconnectNotices(), 0);
    conn.SetTerminate(CONN_TERM_INTR);
    conn.WaitThreadsEnd();
}

// The broker pushes reports only to a session that has its key: a report before the key is one
// anybody on the way could have written, and ends the connection as a frame in the clear after
// the key does. Asked or mismatched replies before the key are judged as ever.
TEST_F(ConnTest, AReportBeforeTheSessionKeyEndsTheConnection) {
    CFakeServer server([](int fd) {
        ASSERT_TRUE(CFakeServer::ReadFrames(fd, 1));
        CFakeServer::SendAll(fd, OnWire(MakeFrame(10, "public", 1)) + OnWire(MakeFrame(190084, "fill", 0)));
        CFakeServer::ReadUntilClosed(fd, 3000);
    });
    CConnTCPMainServer conn;
    Prepare(conn);
    ASSERT_TRUE(conn.OpenLog(m_root.str() + "/PelionMainServer.log", "w+t"));
    ASSERT_TRUE(conn.Connect(server.Address(), ""));
    ASSERT_TRUE(Ask(conn, 10));
    ASSERT_TRUE(m_owner.WaitFor([&] { return m_owner.DisconnectNotices() == 1; }));
    ASSERT_EQ(m_owner.record.packets.size(), 1u);
    EXPECT_EQ(m_owner.record.packets[0].frame, MakeFrame(10, "public", 1));
    EXPECT_NE(ReadLog(CEnvMgr::GetTempDir() + "/PelionClose.log")
                  .find("PROTOCOL ERROR: a pushed frame before the session key (TR 190084 key 0 sequence 0)"),
              std::string::npos);
    conn.WaitThreadsEnd();
}

TEST_F(ConnTest, UnfinishedRepliesPastTheMemoryCapDropTheOldest) {
    const std::string big(40u << 20, 'x');
    // Two unfinished replies of 40 MiB each: the first goes to make room for the second. Made
    // before the server starts, which then only sends.
    const std::string replies[] = {OnWire(MakeFrame(999, big, 1, 1, 1)), OnWire(MakeFrame(999, big, 2, 1, 2)),
                                   OnWire(MakeFrame(999, "end1", 1, 0, 1)) + OnWire(MakeFrame(999, "end2", 2, 0, 2))};
    // What the server has sent so far: on a loaded machine 80 MiB take a while, and the test
    // waits for as long as they keep moving.
    constexpr size_t kSlice = size_t(1) << 20;
    std::atomic<size_t> sent{0};
    CFakeServer server([&](int fd) {
        ASSERT_TRUE(CFakeServer::ReadFrames(fd, 2));
        for (const std::string& bytes : replies)
            for (size_t at = 0; at < bytes.size(); at += kSlice) {
                const size_t slice = std::min(bytes.size() - at, kSlice);
                CFakeServer::SendAll(fd, std::string(bytes, at, slice));
                sent += slice;
            }
        // Open until the client ends the connection: a close would be a notice.
        CFakeServer::ReadUntilClosed(fd, 600000);
    });
    // No packet log: it would write every byte. The first reply's last segment passes over.
    CConnTCPMainServer conn;
    Prepare(conn);
    ASSERT_TRUE(conn.Connect(server.Address(), ""));
    ASSERT_TRUE(Ask(conn, 999, 1));
    ASSERT_TRUE(Ask(conn, 999, 2));
    ASSERT_TRUE(m_owner.WaitWhileMoving([&] { return !m_owner.record.packets.empty(); }, [&] { return sent.load(); }));
    m_owner.Pump(200);
    ASSERT_EQ(m_owner.record.packets.size(), 1u);
    const std::string& frame = m_owner.record.packets[0].frame;
    EXPECT_EQ(frame.size(), ServerPacketHeader::kSize + big.size() + 4);
    EXPECT_EQ(frame.substr(frame.size() - 4), "end2");
    EXPECT_EQ(m_owner.DisconnectNotices(), 0);
    conn.SetTerminate(CONN_TERM_INTR);
    conn.WaitThreadsEnd();
}

// A reply of a few MB over a slow link comes a segment per wake: thousands of partial reads, far
// below the 100 s a frame may take.
TEST_F(ConnTest, ALargeReplyInFiveThousandSlicesArrivesWhole) {
    constexpr size_t kSlices = 5000;
    std::string body(4u << 20, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = char('a' + i % 26);
    const std::string wire = OnWire(MakeFrame(999, body, 1));
    std::atomic<size_t> sent{0};
    CFakeServer server([&](int fd) {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ASSERT_TRUE(CFakeServer::ReadFrames(fd, 1));
        const size_t slice = (wire.size() + kSlices - 1) / kSlices;
        for (size_t at = 0; at < wire.size(); at += slice) {
            CFakeServer::SendAll(fd, wire.substr(at, slice));
            sent += std::min(slice, wire.size() - at);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        CFakeServer::ReadUntilClosed(fd, 10000);
    });
    CConnTCPMainServer conn;
    Prepare(conn);
    ASSERT_TRUE(conn.OpenLog(m_root.str() + "/PelionMainServer.log", "w+t"));
    ASSERT_TRUE(conn.Connect(server.Address(), ""));
    ASSERT_TRUE(Ask(conn, 999));
    EXPECT_TRUE(m_owner.WaitWhileMoving(
        [&] { return !m_owner.record.packets.empty() || m_owner.DisconnectNotices() > 0; }, [&] { return sent.load(); }));
    EXPECT_EQ(m_owner.DisconnectNotices(), 0) << ReadLog(CEnvMgr::GetTempDir() + "/PelionClose.log");
    ASSERT_EQ(m_owner.record.packets.size(), 1u);
    EXPECT_TRUE(m_owner.record.packets[0].frame == MakeFrame(999, body, 1)); // (not printed: 4 MiB)
    conn.SetTerminate(CONN_TERM_INTR);
    conn.WaitThreadsEnd();
}

// Once the session key has gone out (TR 11), a frame in the clear is one anybody on the way could
// have written: it ends the connection, unless it is of a type that comes before the key.
TEST_F(ConnTest, AFrameInTheClearAfterTheSessionKeyEndsTheConnection) {
    for (uint8_t sealed : {0, 1}) {
        SCOPED_TRACE(int(sealed));
        CTestOwner owner;
        CFakeServer server([&](int fd) {
            ASSERT_TRUE(CFakeServer::ReadFrames(fd, 2));
            std::string forged = MakeFrame(99999, "AAAA", 2, 0, 1);
            forged[ServerPacketHeader::kEncrypted] = char(sealed);
            CFakeServer::SendAll(fd, OnWire(MakeFrame(11, "", 1)) + OnWire(forged));
            CFakeServer::ReadUntilClosed(fd, 3000);
        });
        CConnTCPMainServer conn;
        conn.SetOwner(owner.Hwnd());
        ASSERT_TRUE(conn.OpenLog(m_root.str() + "/PelionMainServer.log", "w+t"));
        ASSERT_TRUE(conn.Connect(server.Address(), ""));
        ASSERT_TRUE(Ask(conn, 11));
        EXPECT_TRUE(conn.IsKeyed());
        ASSERT_TRUE(Ask(conn, 99999, 1));
        if (sealed) {
            // Whether its tag holds is for the session key's owner to find out.
            ASSERT_TRUE(owner.WaitFor([&] { return owner.record.packets.size() == 2; }));
            EXPECT_EQ(owner.DisconnectNotices(), 0);
        } else {
            ASSERT_TRUE(owner.WaitFor([&] { return owner.DisconnectNotices() == 1; }));
            ASSERT_EQ(owner.record.packets.size(), 1u); // the answer to the key came
            EXPECT_EQ(owner.record.packets[0].frame, MakeFrame(11, "", 1));
            EXPECT_NE(ReadLog(CEnvMgr::GetTempDir() + "/PelionClose.log")
                          .find("PROTOCOL ERROR: a frame in the clear on a sealed session (TR 99999 key 1 sequence 2)"),
                      std::string::npos);
        }
        conn.SetTerminate(CONN_TERM_INTR);
        conn.WaitThreadsEnd();
    }
}

// The resident size of this process, in bytes.
size_t ResidentBytes() {
    std::ifstream in("/proc/self/statm");
    size_t total = 0, resident = 0;
    in >> total >> resident;
    return resident * size_t(::sysconf(_SC_PAGESIZE));
}

// A length announcing 64 MiB and then a trickle: the buffer holds what came, not what was
// announced.
TEST_F(ConnTest, ALengthAloneCostsNoMemory) {
    std::atomic<bool> stalled{false}, release{false};
    CFakeServer server([&](int fd) {
        std::string start = OnWire(MakeFrame(190082, std::string(10, 'b')));
        const uint32_t announced = htonl(CServerPacket::kMaxBodyLength);
        std::memcpy(start.data(), &announced, 4);
        CFakeServer::SendAll(fd, start);
        stalled = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    const size_t before = ResidentBytes();
    CConnTCPMainServer conn;
    Prepare(conn);
    ASSERT_TRUE(conn.Connect(server.Address(), ""));
    ASSERT_TRUE(m_owner.WaitFor([&] { return stalled.load(); }));
    m_owner.Pump(300);
    const size_t grown = ResidentBytes() - std::min(before, ResidentBytes());
    release = true;
    EXPECT_LT(grown, size_t(8) << 20) << grown;
    conn.SetTerminate(CONN_TERM_INTR);
    conn.WaitThreadsEnd();
}

// While the owner takes nothing, the connection holds no more received frames than fit in its
// limit with the copies the owner will make of them (two frames here), and once the owner works
// again every frame arrives.
TEST_F(ConnTest, AServerFasterThanTheOwnerIsHeldBackAndLosesNothing) {
    constexpr size_t kFrames = 8, kBody = 512 * 1024;
    CFakeServer server([&](int fd) {
        // Reports come once the session has its key.
        ASSERT_TRUE(CFakeServer::ReadFrames(fd, 1));
        for (size_t i = 0; i < kFrames; ++i)
            CFakeServer::SendAll(fd, OnWire(Sealed(MakeFrame(190082, std::string(kBody, char('a' + i))))));
        CFakeServer::ReadUntilClosed(fd, 10000);
    });
    CConnTCPMainServer conn;
    Prepare(conn);
    conn.SetReceiveLimit(2 * CConnBase::kHeldCopies * (kBody + ServerPacketHeader::kSize));
    ASSERT_TRUE(conn.Connect(server.Address(), ""));
    ASSERT_TRUE(Ask(conn, 11));
    // The owner's thread does not run its events: the first frame's hand-over waits for it.
    size_t most = 0;
    for (int i = 0; i < 50; ++i) {
        most = std::max(most, conn.ReceivedBytesHeld());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, 2 * (kBody + ServerPacketHeader::kSize));
    ASSERT_TRUE(m_owner.WaitFor([&] { return m_owner.record.packets.size() == kFrames; }, 10000));
    for (size_t i = 0; i < kFrames; ++i)
        EXPECT_EQ(m_owner.record.packets[i].frame.back(), char('a' + i));
    EXPECT_EQ(m_owner.DisconnectNotices(), 0);
    conn.SetTerminate(CONN_TERM_INTR);
    conn.WaitThreadsEnd();
}

// Reaches the socket, to close its receive side alone.
class CMainProbe : public CConnTCPMainServer {
public:
    int Socket() const { return m_socket; }
};

TEST_F(ConnTest, ClosingTheReceiveSideEndsAllThreadsWithOneNotice) {
    CFakeServer server([](int fd) { CFakeServer::ReadUntilClosed(fd); });
    CMainProbe conn;
    Prepare(conn);
    ASSERT_TRUE(conn.Connect(server.Address(), ""));
    EXPECT_EQ(conn.GetRunningCount(), 3);
    ::shutdown(conn.Socket(), SHUT_RD);
    ASSERT_TRUE(m_owner.WaitFor([&] { return conn.GetRunningCount() == 0; }));
    m_owner.Pump(100);
    EXPECT_EQ(m_owner.DisconnectNotices(), 1);
    EXPECT_EQ(conn.GetTerminate(), 0x111u);
}

TEST_F(ConnTest, OwnerInterruptEndsTheConnectionWithOneNotice) {
    CFakeServer server([](int fd) { CFakeServer::ReadUntilClosed(fd); });
    CConnTCPMainServer conn;
    Prepare(conn);
    ASSERT_TRUE(conn.Connect(server.Address(), ""));
    conn.SetTerminate(CONN_TERM_INTR);
    conn.WaitThreadsEnd();
    m_owner.Pump(50);
    EXPECT_EQ(m_owner.DisconnectNotices(), 1);
    EXPECT_EQ(conn.GetTerminate(), 0x10111u);
}

// Reads nothing past the first bytes of what comes until let go: the test decides what the
// receive thread still finds once the owner has closed the connection.
class CGatedMain : public CConnTCPMainServer {
public:
    explicit CGatedMain(size_t gateAt) : m_gateAt(gateAt) {}
    void LetGo() { m_letGo = true; }

protected:
    ssize_t SocketRecv(void* buffer, size_t length) override {
        if (m_read < m_gateAt)
            length = std::min(length, m_gateAt - m_read);
        else
            for (int i = 0; i < 3000 && !m_letGo; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const ssize_t got = CConnTCPMainServer::SocketRecv(buffer, length);
        if (got > 0) m_read += size_t(got);
        return got;
    }

private:
    const size_t m_gateAt;
    size_t m_read = 0; // the receive thread's alone
    std::atomic<bool> m_letGo{false};
};

// The owner closes the connection while a frame is handed to it (its call holds the
// received-packet thread), and the frames written behind that one are still read from the
// socket afterwards: all three threads end, exactly one notice 2 follows, and no frame after
// the close reaches the owner.
TEST_F(ConnTest, AnOwnersCloseInsideADispatchEndsTheConnectionWithOneNotice) {
    std::string replies;
    for (uint16_t sequence = 1; sequence <= 3; ++sequence)
        replies += OnWire(MakeFrame(999, "reply", sequence, 0, sequence));
    CFakeServer server([&](int fd) {
        ASSERT_TRUE(CFakeServer::ReadFrames(fd, 3));
        CFakeServer::SendAll(fd, replies);
        CFakeServer::ReadUntilClosed(fd);
    });
    CGatedMain conn(replies.size() / 3);
    Prepare(conn);
    m_owner.onPacket = [&] {
        conn.Disconnect();
        conn.LetGo();
    };
    ASSERT_TRUE(conn.Connect(server.Address(), ""));
    for (uint16_t key = 1; key <= 3; ++key)
        ASSERT_TRUE(Ask(conn, 999, key));
    EXPECT_TRUE(m_owner.WaitFor([&] { return m_owner.DisconnectNotices() == 1; }, 30000));
    EXPECT_TRUE(m_owner.WaitFor([&] { return conn.GetRunningCount() == 0; }, 30000));
    m_owner.Pump(100);
    EXPECT_EQ(m_owner.DisconnectNotices(), 1);
    EXPECT_EQ(m_owner.record.packets.size(), 1u);
    EXPECT_EQ(conn.GetTerminate(), 0x10111u);
}

// Fails the first receives with EAGAIN, as a socket without data in time would.
class CFlakyMain : public CConnTCPMainServer {
public:
    explicit CFlakyMain(int failures) : m_failures(failures) {}

protected:
    ssize_t SocketRecv(void* buffer, size_t length) override {
        if (m_failures > 0) {
            --m_failures;
            errno = EAGAIN;
            return -1;
        }
        return CConnTCPMainServer::SocketRecv(buffer, length);
    }

private:
    std::atomic<int> m_failures;
};

TEST_F(ConnTest, TwentyTransientErrorsAreRetriedTheTwentyFirstEnds) {
    for (int failures : {20, 21}) {
        SCOPED_TRACE(failures);
        CTestOwner owner;
        CFakeServer server([](int fd) {
            // Pushed, on a keyed session: no request needed.
            ASSERT_TRUE(CFakeServer::ReadFrames(fd, 1));
            CFakeServer::SendAll(fd, OnWire(Sealed(MakeFrame(190084, "data"))));
            CFakeServer::ReadUntilClosed(fd, 3000);
        });
        CFlakyMain conn(failures);
        conn.SetOwner(owner.Hwnd());
        conn.SetTRTable(&m_table);
        ASSERT_TRUE(conn.Connect(server.Address(), ""));
        ASSERT_TRUE(Ask(conn, 11));
        owner.WaitFor([&] { return !owner.record.packets.empty() || owner.DisconnectNotices() > 0; });
        EXPECT_EQ(owner.record.packets.size(), failures == 20 ? 1u : 0u);
        EXPECT_EQ(owner.DisconnectNotices(), failures == 20 ? 0 : 1);
    }
}

TEST_F(ConnTest, SentFramesCarryLengthSequenceAndLocalAddressAndAreLoggedPrivately) {
    std::string received;
    {
        CFakeServer server([&](int fd) { received = CFakeServer::ReadUntilClosed(fd, 3000); });
        CConnTCPMainServer conn;
        Prepare(conn);
        const std::string log = m_root.str() + "/PelionMainServer.log";
        ASSERT_TRUE(conn.OpenLog(log, "w+t"));
        ASSERT_TRUE(conn.Connect(server.Address(), ""));
        std::string login = MakeFrame(20000, "secret-password");
        std::string order = MakeFrame(999, "ORDER-TEXT");
        ASSERT_TRUE(conn.Send(reinterpret_cast<const uint8_t*>(login.data()), login.size()));
        ASSERT_TRUE(conn.Send(reinterpret_cast<const uint8_t*>(order.data()), order.size()));
        m_owner.Pump(200);
        conn.SetTerminate(CONN_TERM_INTR);
        conn.WaitThreadsEnd();

        struct stat info {};
        ASSERT_EQ(::stat(log.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        std::ifstream in(log);
        std::string text(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(text.find(">>>> Send #BeginPacket==["), std::string::npos);
        EXPECT_EQ(text.find("secret"), std::string::npos);
        EXPECT_NE(text.find("ORDER-TEXT"), std::string::npos);
        EXPECT_NE(text.find("00 00 00 0A 00 00 00 00 00 00 00 00 00 00 03 E7"), std::string::npos);
    }
    ASSERT_EQ(received.size(), 2 * 4 + 2 * 44 + 15 + 10);
    const auto* bytes = reinterpret_cast<const uint8_t*>(received.data());
    ServerPacketHeader first, second;
    ServerPacketHeader::Read(bytes + 4, 44, first);
    ServerPacketHeader::Read(bytes + 4 + 44 + 15 + 4, 44, second);
    EXPECT_EQ(first.sequence, 1);
    EXPECT_EQ(second.sequence, 2);
    EXPECT_EQ(first.localAddress, 0x7F000001u);
    EXPECT_EQ(received.substr(4 + 44 + 15 + 4 + 44), "ORDER-TEXT");
}

TEST_F(ConnTest, CloseLogTakesFailureTextsAndRotatesPastTenThousandBytes) {
    const std::string closeLog = CEnvMgr::GetTempDir() + "/PelionClose.log";
    m_root.Write("Temp/PelionClose.log.bak", "older");
    std::ofstream(closeLog) << std::string(10001, 'x');
    CConnTCPMainServer conn;
    ASSERT_TRUE(conn.OpenLog(m_root.str() + "/PelionMainServer.log", "w+t"));
    conn.LogText("SOCKET CLOSED in Recv[0,size=0]", true);
    conn.LogText("second", true);
    EXPECT_EQ(std::filesystem::file_size(closeLog + ".bak"), 10001u);
    std::ifstream in(closeLog);
    std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(text.find("] - SOCKET CLOSED in Recv[0,size=0]\n["), std::string::npos);
    EXPECT_NE(text.find("] - second\n"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(closeLog.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The packet log is the user's to read: of a long frame it shows the head and the length, and
// a log past its cap goes to its older file while the new entries start a new one.
TEST_F(ConnTest, PacketLogShowsTheHeadOfALongFrameAndRollsOverPastItsCap) {
    const std::string log = m_root.str() + "/PelionMainServer.log";
    const std::string full(CConnBase::kLogCap + 1, 'o');
    std::ofstream(log) << full;
    const std::string body(1 << 20, 'b');
    CFakeServer server([&](int fd) {
        ASSERT_TRUE(CFakeServer::ReadFrames(fd, 1));
        CFakeServer::SendAll(fd, OnWire(MakeFrame(999, body, 1)));
        CFakeServer::ReadUntilClosed(fd, 5000);
    });
    CConnTCPMainServer conn;
    Prepare(conn);
    ASSERT_TRUE(conn.OpenLog(log, "a"));
    ASSERT_TRUE(conn.Connect(server.Address(), ""));
    ASSERT_TRUE(Ask(conn, 999));
    ASSERT_TRUE(m_owner.WaitFor([&] { return !m_owner.record.packets.empty(); }));
    conn.SetTerminate(CONN_TERM_INTR);
    conn.WaitThreadsEnd();

    EXPECT_TRUE(ReadLog(log + ".bak") == full); // (not printed: 16 MiB)
    const std::string text = ReadLog(log);
    EXPECT_TRUE(text.starts_with(">>>> Send #BeginPacket==[")) << text.substr(0, 200);
    const std::string note = "(" + std::to_string(ServerPacketHeader::kSize + body.size()) +
                             " bytes in all, the first " + std::to_string(CConnBase::kLogDumpBytes) +
                             " shown)\n";
    EXPECT_NE(text.find("62 62 62 62 62 62 62 62 62 62 62 62 62 62 62 62     bbbbbbbbbbbbbbbb\n"),
              std::string::npos);
    EXPECT_NE(text.find(note), std::string::npos);
    EXPECT_LT(text.size(), 8 * CConnBase::kLogDumpBytes);
}

TEST_F(ConnTest, ProxyConnectGoesOnOnlyAfter200) {
    struct Case {
        std::string answer;
        bool connects;
    };
    for (const Case& c : {Case{"HTTP/1.1 200 Connection established\r\n\r\n", true},
                          Case{"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", false}}) {
        SCOPED_TRACE(c.answer);
        CTestOwner owner;
        std::string request;
        CFakeServer proxy([&](int fd) {
            char buffer[512];
            ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            request.assign(buffer, got > 0 ? size_t(got) : 0);
            CFakeServer::SendAll(fd, c.answer);
            CFakeServer::ReadUntilClosed(fd, 3000);
        });
        CConnTCPMainServer conn;
        conn.SetOwner(owner.Hwnd());
        conn.SetModes(true, 1, false);
        EXPECT_EQ(conn.Connect("127.0.0.1:7001", "127.0.0.1:" + std::to_string(proxy.Port()) + ":user:pa:ss"),
                  c.connects);
        owner.Pump(50);
        EXPECT_EQ(request,
                  "CONNECT 127.0.0.1:7001 HTTP/1.0\r\nProxy-Authorization: Basic dXNlcjpwYTpzcw==\r\n\r\n");
        EXPECT_EQ(owner.record.notices.size(), c.connects ? 1u : 0u);
    }
}

TEST(ConnProxySpec, SplitsHostPortAndCredentials) {
    struct Case {
        const char* text;
        const char* host;
        const char* port;
        const char* credentials;
    };
    for (const Case& c : {Case{"", "", "", ""}, Case{"proxy", "", "", ""}, Case{":80", "", "", ""},
                          Case{"proxy:8080", "proxy", "8080", ""}, Case{"p:81:u:p:w", "p", "81", "u:p:w"}}) {
        CConnTCP::ProxySpec spec = CConnTCP::ParseProxySpec(c.text);
        EXPECT_EQ(spec.host, c.host) << c.text;
        EXPECT_EQ(spec.port, c.port) << c.text;
        EXPECT_EQ(spec.credentials, c.credentials) << c.text;
    }
}

TEST_F(ConnTest, FileServerInHttpModePostsEachFrameAndSkipsReplyHeads) {
    std::string request;
    CFakeServer server([&](int fd) {
        char buffer[1024];
        ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        request.assign(buffer, got > 0 ? size_t(got) : 0);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 51\r\n\r\n";
        CFakeServer::SendAll(fd, head + OnWire(MakeFrame(30001, "abc")) + head +
                                     OnWire(MakeFrame(30001, "d\r\n\r\n")));
        CFakeServer::ReadUntilClosed(fd, 3000);
    });
    CConnTCPFileServer conn;
    Prepare(conn);
    conn.SetModes(false, 0, true);
    ASSERT_TRUE(conn.Connect(server.Address(), ""));
    std::string frame = MakeFrame(30001, "key\x01"
                                         "0\x01");
    ASSERT_TRUE(conn.Send(reinterpret_cast<const uint8_t*>(frame.data()), frame.size()));
    ASSERT_TRUE(m_owner.WaitFor([&] { return m_owner.record.packets.size() == 2; }));
    const std::string head = "POST HTTP://127.0.0.1:" + std::to_string(server.Port()) +
                             "/cgi-bin/foobar.x HTTP/1.1\r\nConnection: keep-alive\r\nContent-Length: " +
                             std::to_string(4 + frame.size()) + "\r\n\r\n";
    EXPECT_EQ(request.substr(0, head.size()), head);
    EXPECT_EQ(request.size(), head.size() + 4 + frame.size());
    EXPECT_EQ(request.substr(head.size() + 4 + 20, 6), std::string("qzvtk\0", 6));
    EXPECT_EQ(m_owner.record.packets[0].connId, 0u);
    EXPECT_EQ(m_owner.record.packets[0].type, 9);
    EXPECT_EQ(m_owner.record.packets[1].frame, MakeFrame(30001, "d\r\n\r\n"));
}

} // namespace
