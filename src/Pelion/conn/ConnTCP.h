#pragma once
// The TCP connection to one of the broker's servers: the socket, connect (directly or through an
// HTTP proxy), and the read and write loops with their retry rule. The file-server and
// main-server connections derive from it.

#include "ConnBase.h"

#include <chrono>
#include <sys/types.h>

class CConnTCP : public CConnBase {
public:
    using CConnBase::CConnBase;
    ~CConnTCP() override;

    bool Init() override { return true; }
    bool Connect(const std::string& address, const std::string& proxy) override;
    void OnDisconnect() override;
    bool IsReady() override { return true; }
    bool IsConnected() const override { return m_bConnected.load(); }
    std::string GetLocalPort() const override { return m_strLocalPort; }
    bool SendRaw(const uint8_t* buffer, size_t length) override;
    int RecvN(uint8_t* buffer, size_t& length, int& error) override;
    const uint8_t* GetHeaderField(const uint8_t* frame, int field, int& width) const override;
    std::string GetLocalIpText() const override;
    uint32_t GetLocalIp() const override;
    std::string BuildProxyConnect() override;
    // Main server: joins a received frame with the other segments of its reply.
    virtual void JoinSegment(std::vector<uint8_t> frame) = 0;

    struct ProxySpec {
        std::string host, port, credentials;
    };
    // "host:port" or "host:port:user:password"; empty host or port when the text names none.
    static ProxySpec ParseProxySpec(const std::string& proxy);
    // A receive or send error code after which retrying cannot help.
    static bool IsFinalError(int error);

    // Once a frame has begun, silence longer than this ends the connection like a lost one.
    static constexpr std::chrono::milliseconds kReceiveTimeout{30000};
    void SetReceiveTimeout(std::chrono::milliseconds timeout) { m_recvTimeout = timeout; }

protected:
    void ShutdownSocket() override;
    // The socket calls, a seam for tests that need a peer's failures.
    virtual ssize_t SocketRecv(void* buffer, size_t length);
    virtual ssize_t SocketSend(const void* buffer, size_t length);

    // The read and write loops of the server connections: partial transfers go on for up to
    // 2000 rounds of 50 ms, counted as time (100 s for a frame's body, or for a write, however
    // many reads or writes it takes); final errors fail at once, others are retried 20 times
    // 20 ms apart. closed tells a peer that closed from an error. Inside a frame (past its first
    // byte) the receive time-out bounds each wait for more.
    int RecvRetrying(uint8_t* buffer, size_t& length, int& error, bool& closed);
    bool SendRetrying(const uint8_t* buffer, size_t length, int& error);
    // Reads the 4-byte length and the frame; an empty frame on failure. A length above the body
    // limit is a protocol error. The body is read once the received frames leave room for it.
    bool ReadFrame(std::vector<uint8_t>& frame);
    // The first read of a frame; each further one reads as much as the frame holds so far.
    static constexpr size_t kReadPiece = 64 * 1024;
    // The frame inside a wire buffer (after an HTTP request head, if any, and the length).
    static std::pair<const uint8_t*, size_t> WireFrame(const uint8_t* buffer, size_t length);

    int m_socket = -1;
    std::atomic<bool> m_bConnected{false};
    std::atomic<bool> m_bAnnounced{false};
    std::string m_strHost, m_strPort;
    std::string m_strProxyCredentials, m_strProxyConnect;
    std::string m_strLocalPort;
    std::chrono::milliseconds m_recvTimeout = kReceiveTimeout;
    bool m_bInFrame = false; // the receive thread is reading a frame's body
    std::chrono::steady_clock::time_point m_frameStart; // when its body began

private:
    bool ProxyExchange();
    void WaitSocket(short events) const;
    // Waits for bytes to read, up to the receive time-out; false when none came.
    bool WaitReadable() const;
    void CloseSocket();
};
