#pragma once
// A man in the middle of the connections to the main server, as an attacker on the way would be
// if the session key were his: the private key of the test's own broker opens the key that the
// client sends (TR 11). Frames pass both ways as they are until the test arms a forgery for a TR:
// a reply in the clear written by the tap itself to the next request of the TR, the next sealed
// reply of the TR opened and passed on in the clear, or (needing no key) the next sealed reply of
// the TR recorded and sent back, in place of the answer, to the request of the TR after it, under
// that request's sequence, request key and window, the request itself withheld from the server.
// Without the key it can also change the next frame of a TR from the server: leave it out (a
// sealed one), set its more-segments flag, give it a TR the client's table does not know or
// another request key, or hold it and everything behind it back until the test lets them go (a
// slow network), or pass the first segment of a reply and end the connection there. It can end
// the connection, as a failing network would, and write frames of its own to the client first
// thing on the next one, before the key exchange; or write, between two frames of the server's, a
// pushed report whose sealed body fails its tag with a burst of frames behind it. It tells how long
// the client took from the last forgery to the end of its next login. One connection at a time;
// a new one (a login after a drop) is tapped again.

#include "ConnTestSupport.h"
#include "IZelCrypto.h"
#include "ZelCommon/system/ModuleLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <random>

class CMainServerTap {
public:
    enum class Forgery {
        None,
        WrittenInTheClear,
        OpenedInTheClear,
        Replayed,
        LeftOut,
        MoreSegments,
        UnknownTr,
        OtherRequestKey,
        HeldBack,
        CutInside,
    };
    // The TR a frame changed by UnknownTr gets: no row of the client's table.
    static constexpr uint32_t kUnknownTr = 190099;

    CMainServerTap(uint16_t serverPort, std::string privateKey)
        : m_serverPort(serverPort), m_privateKey(std::move(privateKey)) {
        EXPECT_TRUE(m_crypto.Create("ZelCrypto", std::string(ZEL_BINARY_DIR) + "/Bin"));
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 4);
        socklen_t size = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~CMainServerTap() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    uint16_t Port() const { return m_port; }
    void Arm(Forgery forgery, uint32_t tr) {
        std::lock_guard lock(m_lock);
        m_forgery = forgery;
        m_tr = tr;
    }
    // Ends the connection being tapped; the frames (on the wire, lengths in front) go to the client
    // as soon as it connects again.
    void CutAndWriteFirst(std::string wire) {
        {
            std::lock_guard lock(m_lock);
            m_first = std::move(wire);
        }
        m_cut = true;
    }
    // Writes to the client, in one write between two of the server's frames, a report of the
    // pushed TR 190085 flagged sealed whose body is random bytes (it fails its tag), followed by
    // that many keep-alives that answer no request (each dropped, and read past, by the client).
    void FailTagThenBurst(int keepAlives) { m_burst = keepAlives; }
    // Lets what HeldBack holds go on to the client.
    void Release() { m_release = true; }
    // Seconds from the last forgery to the end of the first login after it; negative while
    // there is none.
    double SecondsToLogin() const {
        std::lock_guard lock(m_lock);
        if (m_forgedAt == Clock::time_point() || m_loginAt < m_forgedAt) return -1;
        return std::chrono::duration<double>(m_loginAt - m_forgedAt).count();
    }
    // Connections tapped so far, forgeries sent, and logins completed (the last login-phase
    // reply, the certificate information, passed to the client).
    int Connections() const { return m_connections; }
    int Forged() const { return m_forged; }
    int Logins() const { return m_logins; }

private:
    using Clock = std::chrono::steady_clock;
    static sockaddr_in Loopback(uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }

    void Run() {
        while (!m_stop) {
            pollfd waiting{m_listen, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0) continue;
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0) continue;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address = Loopback(m_serverPort);
            if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                ++m_connections;
                std::string first;
                {
                    std::lock_guard lock(m_lock);
                    first.swap(m_first);
                }
                if (!first.empty()) {
                    CFakeServer::SendAll(client, first);
                    CountForgery();
                }
                Relay(client, server);
            }
            ::close(server);
            ::close(client);
            // What was held belonged to the connection that ended.
            m_holding = false;
            m_held.clear();
        }
    }

    void Relay(int client, int server) {
        std::string fromClient, fromServer;
        while (!m_stop && !m_cut.exchange(false)) {
            pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(ends, 2, 50) < 0) return;
            for (int i = 0; i < 2; ++i) {
                if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char bytes[65536];
                const ssize_t got = ::recv(ends[i].fd, bytes, sizeof bytes, 0);
                if (got <= 0) return; // either end gone: the connection is over
                (i == 0 ? fromClient : fromServer).append(bytes, size_t(got));
            }
            std::string frame;
            while (TakeFrame(fromClient, frame))
                ToServer(frame, client, server);
            while (!m_cut && TakeFrame(fromServer, frame))
                ToClient(frame, client);
            if (const int keepAlives = m_burst.exchange(0)) {
                CFakeServer::SendAll(client, TagFailureAndBurst(keepAlives));
                CountForgery();
            }
            if (m_release.exchange(false)) {
                CFakeServer::SendAll(client, m_held);
                m_held.clear();
                m_holding = false;
            }
        }
    }

    std::string TagFailureAndBurst(int keepAlives) {
        ServerPacketHeader header;
        header.encrypted = 1;
        header.trNumber = 190085;
        std::string body(96, '\0');
        for (char& byte : body)
            byte = char(m_random());
        header.decryptedLength = uint32_t(body.size()) - 28;
        std::string report(ServerPacketHeader::kSize, '\0');
        header.Write(reinterpret_cast<uint8_t*>(report.data()));
        std::string wire = OnWire(report + body);
        const std::string keepAlive = OnWire(MakeFrame(2, ""));
        wire.reserve(wire.size() + keepAlive.size() * size_t(keepAlives));
        for (int i = 0; i < keepAlives; ++i)
            wire += keepAlive;
        return wire;
    }

    static bool TakeFrame(std::string& buffer, std::string& frame) {
        if (buffer.size() < 4) return false;
        uint32_t length = 0;
        std::memcpy(&length, buffer.data(), 4);
        const size_t size = ServerPacketHeader::kSize + ntohl(length);
        if (buffer.size() < 4 + size) return false;
        frame = buffer.substr(4, size);
        buffer.erase(0, 4 + size);
        return true;
    }

    static ServerPacketHeader HeaderOf(const std::string& frame) {
        ServerPacketHeader header;
        ServerPacketHeader::Read(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), header);
        return header;
    }

    bool Armed(Forgery forgery, uint32_t tr) {
        std::lock_guard lock(m_lock);
        return m_forgery == forgery && m_tr == tr;
    }
    // Takes the armed forgery when it is of this kind and TR.
    bool Take(Forgery forgery, uint32_t tr) {
        {
            std::lock_guard lock(m_lock);
            if (m_forgery != forgery || m_tr != tr) return false;
            m_forgery = Forgery::None;
        }
        CountForgery();
        return true;
    }
    void CountForgery() {
        std::lock_guard lock(m_lock);
        m_forgedAt = Clock::now();
        ++m_forged;
    }

    void ToServer(const std::string& frame, int client, int server) {
        const ServerPacketHeader request = HeaderOf(frame);
        if (request.trNumber == 11) OpenSessionKey(frame.substr(ServerPacketHeader::kSize));
        if (!m_recorded.empty() && Take(Forgery::Replayed, request.trNumber)) {
            // Only the clear header changes: the body is the old answer's, as sealed.
            ServerPacketHeader header = HeaderOf(m_recorded);
            header.sequence = request.sequence;
            header.requestKey = request.requestKey;
            header.requesterWindow = request.requesterWindow;
            std::string reply = m_recorded;
            m_recorded.clear();
            header.Write(reinterpret_cast<uint8_t*>(reply.data()));
            CFakeServer::SendAll(client, OnWire(reply));
            return;
        }
        CFakeServer::SendAll(server, OnWire(frame));
        if (!Take(Forgery::WrittenInTheClear, request.trNumber)) return;
        // Everything a reply needs is in the request's clear header.
        std::string reply = MakeFrame(request.trNumber, "AAAA", request.sequence, 0, request.requestKey);
        CFakeServer::SendAll(client, OnWire(reply));
    }

    void ToClient(std::string frame, int client) {
        if (m_holding) {
            m_held += OnWire(frame);
            return;
        }
        ServerPacketHeader header = HeaderOf(frame);
        if (header.trNumber == 10021 && header.moreSegments == 0) {
            std::lock_guard lock(m_lock);
            if (m_loginAt < m_forgedAt) m_loginAt = Clock::now();
            ++m_logins;
        }
        if (header.encrypted == 1 && Take(Forgery::LeftOut, header.trNumber)) return;
        if (Take(Forgery::HeldBack, header.trNumber)) {
            m_holding = true;
            m_held = OnWire(frame);
            return;
        }
        if (header.moreSegments == 1 && Take(Forgery::CutInside, header.trNumber)) {
            CFakeServer::SendAll(client, OnWire(frame));
            m_cut = true;
            return;
        }
        bool changed = true;
        if (Take(Forgery::MoreSegments, header.trNumber))
            header.moreSegments = 1;
        else if (Take(Forgery::UnknownTr, header.trNumber))
            header.trNumber = kUnknownTr;
        else if (Take(Forgery::OtherRequestKey, header.trNumber))
            ++header.requestKey;
        else
            changed = false;
        if (changed) header.Write(reinterpret_cast<uint8_t*>(frame.data()));
        if (header.encrypted == 1 && header.moreSegments == 0 && m_recorded.empty() && Armed(Forgery::Replayed, header.trNumber))
            m_recorded = frame;
        if (header.encrypted == 1 && !m_key.empty() && Take(Forgery::OpenedInTheClear, header.trNumber)) {
            uint8_t* plain = nullptr;
            int plainLength = 0;
            const std::string body = frame.substr(ServerPacketHeader::kSize);
            uint8_t bound[ServerPacketHeader::kBoundSize];
            ServerPacketHeader::BoundFields(reinterpret_cast<const uint8_t*>(frame.data()), bound);
            EXPECT_EQ(m_crypto->OpenWithData(reinterpret_cast<const uint8_t*>(body.data()), int(body.size()), bound,
                                             int(sizeof bound), &plain, &plainLength,
                                             reinterpret_cast<const uint8_t*>(m_key.data())),
                      1);
            header.encrypted = 0;
            header.decryptedLength = 0;
            frame.assign(ServerPacketHeader::kSize, '\0');
            header.Write(reinterpret_cast<uint8_t*>(frame.data()));
            frame.append(reinterpret_cast<const char*>(plain), size_t(std::max(plainLength, 0)));
            m_crypto->FreeBuffer(plain);
        }
        CFakeServer::SendAll(client, OnWire(frame));
    }

    // The body of TR 11: three digits of length, then the key sealed for the server.
    void OpenSessionKey(const std::string& body) {
        const size_t length = body.size() >= 3 ? size_t(std::atoi(body.substr(0, 3).c_str())) : 0;
        uint8_t* key = nullptr;
        int keyLength = 0;
        if (length == 0 || body.size() < 3 + length ||
            !m_crypto->DecryptKey(reinterpret_cast<const uint8_t*>(body.data() + 3), int(length),
                                  reinterpret_cast<const uint8_t*>(m_privateKey.data()), int(m_privateKey.size()),
                                  &key, &keyLength)) {
            ADD_FAILURE() << "the session key did not open";
            return;
        }
        m_key.assign(reinterpret_cast<const char*>(key), size_t(keyLength));
        m_crypto->FreeBuffer(key);
    }

    const uint16_t m_serverPort;
    const std::string m_privateKey;
    CModuleObject<IZelCrypto> m_crypto; // used by the tap's thread only, once made
    int m_listen = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cut{false};
    std::atomic<int> m_connections{0}, m_forged{0}, m_logins{0};
    std::atomic<int> m_burst{0}; // keep-alives to write behind a report that fails its tag
    std::atomic<bool> m_release{false};
    bool m_holding = false; // the tap's thread only, as m_held
    std::string m_held;     // frames from the server held back, on the wire
    std::minstd_rand m_random{std::random_device{}()};
    std::string m_first; // frames for the client on the next connection
    std::string m_key;
    std::string m_recorded; // a sealed reply kept to be sent again
    mutable std::mutex m_lock;
    Clock::time_point m_forgedAt, m_loginAt;
    Forgery m_forgery = Forgery::None;
    uint32_t m_tr = 0;
};
