#pragma once
// What the connection tests share: an owner window that records notices and frames, a fake
// server on a free 127.0.0.1 port, and frame building.

#include "Pelion/conn/ConnBase.h"
#include "ServerPacketHeader.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The event loop the owner window needs; one per test program, kept until exit.
inline void EnsureCoreApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "conntest";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

struct OwnerRecord {
    struct Packet {
        uint64_t connId;
        int64_t type;
        std::string frame;
    };
    std::vector<std::pair<uint64_t, int64_t>> notices; // (wParam, connection id)
    std::vector<Packet> packets;
};

class CTestOwner {
public:
    CTestOwner()
        : m_window((EnsureCoreApp(), [this](const CMsg& msg) -> int64_t {
              if (msg.message == UM_CONN_NOTICE)
                  record.notices.emplace_back(msg.wParam, msg.lParam);
              else if (msg.message == UM_SERVER_PACKET) {
                  record.packets.push_back({msg.wParam, msg.lParam, std::string(msg.data)});
                  if (onPacket) onPacket();
              }
              return 0;
          })) {}
    zel::HWND Hwnd() const { return m_window.GetHwnd(); }
    // Runs the event loop until the condition holds or the time is up.
    bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }
    // Runs the event loop until the condition holds, for as long as the measure keeps changing
    // (bytes moved, say): false once it stood still for the given time, however slow the machine.
    bool WaitWhileMoving(const std::function<bool()>& done, const std::function<size_t()>& measure,
                         int stillMs = 20000) {
        size_t last = measure();
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(stillMs);
        while (!done() && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (const size_t now = measure(); now != last) {
                last = now;
                end = std::chrono::steady_clock::now() + std::chrono::milliseconds(stillMs);
            }
        }
        return done();
    }
    // Keeps the loop running a while (for what must not arrive).
    void Pump(int ms) {
        WaitFor([] { return false; }, ms);
    }
    int DisconnectNotices() const {
        int count = 0;
        for (auto& notice : record.notices)
            count += notice.first == 2;
        return count;
    }
    OwnerRecord record;
    // What the owner does with each frame once recorded, inside the call that hands it over.
    std::function<void()> onPacket;

private:
    CMsgWindow m_window;
};

// A frame (header and body, without the length) with the TR, sequence, more-segments flag and
// request key.
inline std::string MakeFrame(uint32_t tr, const std::string& body, uint16_t sequence = 0, uint8_t more = 0,
                             uint16_t key = 0) {
    ServerPacketHeader header;
    header.trNumber = tr;
    header.sequence = sequence;
    header.moreSegments = more;
    header.requestKey = key;
    std::string frame(ServerPacketHeader::kSize, '\0');
    header.Write(reinterpret_cast<uint8_t*>(frame.data()));
    return frame + body;
}

// The frame flagged sealed, as a keyed session's frames come: the connection passes bodies on
// unopened, so the flag alone gets a frame past its rules.
inline std::string Sealed(std::string frame) {
    frame[ServerPacketHeader::kEncrypted] = 1;
    return frame;
}

// A request of the TR and request key through a connection, which numbers it (1, 2, ...): the
// main-server connection takes only the replies of what it asked.
inline bool Ask(CConnBase& conn, uint32_t tr, uint16_t key = 0) {
    const std::string frame = MakeFrame(tr, "", 0, 0, key);
    return conn.Send(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
}

// The frame as a server sends it: the big-endian body length in front.
inline std::string OnWire(const std::string& frame) {
    uint32_t length = htonl(uint32_t(frame.size() - ServerPacketHeader::kSize));
    return std::string(reinterpret_cast<const char*>(&length), 4) + frame;
}

// Accepts one client and runs the script with its socket on a thread of its own.
class CFakeServer {
public:
    explicit CFakeServer(std::function<void(int)> script) : m_script(std::move(script)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 1);
        socklen_t size = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0) return;
            m_script(client);
            ::close(client);
        });
    }
    ~CFakeServer() {
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    uint16_t Port() const { return m_port; }

    static void SendAll(int fd, const std::string& bytes) {
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Reads the next n frames a client sent (length, header, body), so that a server answers only
    // what has been asked; false when the client sent fewer.
    static bool ReadFrames(int fd, int n) {
        ServerPacketHeader header;
        for (int i = 0; i < n; ++i)
            if (!ReadRequest(fd, header)) return false;
        return true;
    }
    // Reads the next frame a client sent and gives its header; false when none came.
    static bool ReadRequest(int fd, ServerPacketHeader& header) {
        uint32_t length = 0;
        if (::recv(fd, &length, 4, MSG_WAITALL) != 4) return false;
        std::string rest(ServerPacketHeader::kSize + ntohl(length), '\0');
        if (::recv(fd, rest.data(), rest.size(), MSG_WAITALL) != ssize_t(rest.size())) return false;
        return ServerPacketHeader::Read(reinterpret_cast<const uint8_t*>(rest.data()), rest.size(), header);
    }
    // Reads until the peer closes (or the time is up).
    static std::string ReadUntilClosed(int fd, int ms = 5000) {
        timeval timeout{ms / 1000, (ms % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string bytes;
        char buffer[4096];
        for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            bytes.append(buffer, size_t(got));
        return bytes;
    }

private:
    std::function<void(int)> m_script;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
};
