#pragma once
// A server connection's frame: the received and send queues, the receive, send and
// received-packet threads, the terminate bits and the packet log. The owner is the
// communications dialog's window; notices are posted to it and frames sent to it (the frame
// bytes travel with the message and live only during the call).

#include "PacketQueue.h"
#include "PelionMessages.h"
#include "winmsg/WinMsg.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CConnMsgTTbl;


enum ConnTerminate : uint32_t {
    CONN_TERM_RECV = 0x1,
    CONN_TERM_SEND = 0x10,
    CONN_TERM_RECVPKT = 0x100,
    CONN_TERM_SVC = 0x1000,
    CONN_TERM_INTR = 0x10000,
};

class CConnBase {
public:
    explicit CConnBase(uint32_t connId);
    virtual void Reserved() {}
    virtual ~CConnBase();
    CConnBase(const CConnBase&) = delete;
    CConnBase& operator=(const CConnBase&) = delete;

    virtual bool Init() = 0;
    virtual bool Connect(const std::string& address, const std::string& proxy) = 0;
    virtual void OnDisconnect() = 0;
    virtual bool IsReady() = 0;
    virtual bool IsConnected() const = 0;
    virtual std::string GetLocalPort() const = 0;
    virtual bool SendRaw(const uint8_t* buffer, size_t length) = 0;
    // Reads exactly length bytes; length comes back as the bytes read. Negative on failure.
    virtual int RecvN(uint8_t* buffer, size_t& length, int& error) = 0;
    // Reads one packet into the received queue; negative ends the receive thread.
    virtual int RecvPacket(size_t& length, int& error) = 0;
    // Queues a frame (header and body, without the length) for the send thread.
    virtual bool Send(const uint8_t* frame, size_t length) = 0;
    virtual void Dispatch(const uint8_t* frame, size_t length) = 0;
    // A header field by its number (2 to 14) and its width; none and 0 for another number.
    virtual const uint8_t* GetHeaderField(const uint8_t* frame, int field, int& width) const;
    virtual std::string GetLocalIpText() const = 0;
    virtual uint32_t GetLocalIp() const = 0;
    virtual std::string BuildProxyConnect() = 0;

    void SetOwner(zel::HWND owner) { m_hOwner = owner; }
    // Seals in place the body of a frame completed for sending (its wire bytes: the length, the
    // header with its sequence written, the body) whose encrypted flag is set; the owner, who
    // holds the session key, gives it. Called on the sending thread.
    using Sealer = std::function<bool(std::vector<uint8_t>& wire)>;
    void SetSealer(Sealer sealer) { m_sealer = std::move(sealer); }
    void SetTRTable(const CConnMsgTTbl* table) { m_pTRTable = table; }
    // Set before Connect: proxy mode, the CONNECT switch (1 on the main-server connection) and
    // HTTP mode.
    void SetModes(bool useProxy, int proxyConnect, bool useHttp) {
        m_bUseProxy = useProxy;
        m_nProxyConnect = proxyConnect;
        m_bUseHttp = useHttp;
    }
    uint32_t GetConnId() const { return m_nConnId; }

    // Shuts the socket down when it is open and ORs the bit in; answers the new bits.
    uint32_t SetTerminate(uint32_t bit);
    // The owner's close from its own thread, even inside a frame's dispatch, which the
    // received-packet thread waits on: sets INTR as Stop does but waits for nothing. The threads
    // end, no further frame is handed over, and the last thread posts notice 2 as for a lost
    // connection; the object goes later (CloseConnection, or its destructor).
    void Disconnect() { SetTerminate(CONN_TERM_INTR); }
    uint32_t GetTerminate() const { return m_nTerminate.load(); }
    // Keeps the caller's event loop running until the three threads have ended.
    void WaitThreadsEnd();
    int GetRunningCount() const { return m_nRunning.load(); }

    // Closes an open log and opens the file (created readable by the user only). The log rolls
    // over past kLogCap (CLogRollover: one older file kept).
    bool OpenLog(const std::string& path, const char* mode);
    // direction 1 sent, 2 received, other a note; closeLog also appends the bytes as text to
    // PelionClose.log in the temporary folder. A frame whose TR is a login-phase one is logged
    // by its length only (hidden); of a longer one the first kLogDumpBytes, then its length.
    static constexpr size_t kLogDumpBytes = 4096;
    static constexpr uint64_t kLogCap = uint64_t(16) << 20;
    void LogPacket(const uint8_t* buffer, size_t length, int direction, bool closeLog, bool hidden = false);
    bool IsLogging() const { return m_bLogging.load(); }
    void LogText(const std::string& text, bool closeLog) {
        LogPacket(reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0, closeLog);
    }

    // Traffic counters of the main-server connection, counted while switched on.
    void SetStatistics(bool on) { m_bStatistics = on; }
    double GetBytesSent() const { return double(m_nBytesSent.load()); }
    double GetBytesReceived() const { return double(m_nBytesReceived.load()); }
    void ResetStatistics() {
        m_nBytesSent = 0;
        m_nBytesReceived = 0;
    }
    // When counting last started or stopped (seconds since 1970); 0 for a new connection.
    void SetStatisticsStart(int64_t seconds) { m_nStatisticsStart = seconds; }
    int64_t GetStatisticsStart() const { return m_nStatisticsStart.load(); }

    // Opens a file for writing with mode 0600 (a C mode such as "w+t" or "a").
    static FILE* OpenPrivateFile(const std::string& path, const char* mode);

    // The bytes that received frames waiting for the owner (queued, or handed over and not back
    // yet) may cost at once, kHeldCopies times their own. Past it the receive thread reads no
    // further frame until the owner has taken some: a server that sends faster than the owner
    // works is held back by TCP itself, and nothing it sent is lost.
    static constexpr size_t kReceiveLimit = size_t(128) << 20;
    // A frame handed over costs more than itself while the owner opens and relays it: the
    // cipher's output and the opened frame, then the opened frame and the copy that carries it to
    // a client window in another process.
    static constexpr size_t kHeldCopies = 3;
    void SetReceiveLimit(size_t bytes) { m_nReceiveLimit = bytes; }
    size_t ReceivedBytesHeld() const;
    // Bytes that frames still hold after their dispatch, outside this connection (copies waiting
    // for a client window, one each), counted against the receive limit from now on: the owner
    // sets it once the login is complete, so that they never hold a login back.
    void CountHeldElsewhere(std::shared_ptr<const std::atomic<size_t>> bytes);

protected:
    bool StartThreads();
    // Waits until a frame of the given size and its copies fit under the receive limit (a frame
    // always fits when nothing is held); false when the connection ends meanwhile.
    bool WaitReceiveRoom(size_t bytes);
    // Queues a received frame for the owner; its bytes count until its dispatch has returned.
    // Answers the count of frames queued before it.
    size_t QueueReceived(CPacketQueue::Frame frame);
    // Empties the received queue and gives its bytes back.
    void ClearReceived();
    // The bytes of replies whose segments are being joined, on the receive thread: the frame
    // they make will be held too.
    virtual size_t JoiningBytes() const { return 0; }
    // Shuts the socket down (the threads' blocking calls return); the descriptor stays until
    // the threads have ended.
    virtual void ShutdownSocket() = 0;
    // Ends the threads and waits for them; every final class calls it first in its destructor,
    // so no thread runs into a class that is going away.
    void Stop();
    // True when a frame's TR is one of the login phase, whose bytes never reach a log.
    bool IsHiddenFrame(const uint8_t* frame, size_t length) const;

    zel::HWND m_hOwner = 0;
    const uint32_t m_nConnId;
    std::atomic<uint32_t> m_nTerminate{0};
    std::atomic<int> m_nRunning{0};
    std::atomic<int> m_nAlive{0};
    std::thread m_threads[3];
    std::mutex m_joinLock;
    CPacketQueue m_recvQueue;
    CPacketQueue m_sendQueue;
    std::atomic<bool> m_bReadyEvent{false};
    const CConnMsgTTbl* m_pTRTable = nullptr;
    Sealer m_sealer;
    bool m_bUseProxy = false;
    int m_nProxyConnect = 0;
    bool m_bUseHttp = false;
    std::atomic<bool> m_bStatistics{false};
    std::atomic<uint64_t> m_nBytesSent{0};
    std::atomic<uint64_t> m_nBytesReceived{0};
    std::atomic<int64_t> m_nStatisticsStart{0};

private:
    void ThreadMain(uint32_t bit);
    void RecvLoop();
    void SendLoop();
    void RecvPktLoop();

    void ReleaseReceived(size_t bytes);

    FILE* m_pLog = nullptr;
    std::string m_logPath;
    std::atomic<bool> m_bLogging{false};
    std::mutex m_logLock;
    mutable std::mutex m_heldLock;
    std::condition_variable m_heldFreed;
    size_t m_nHeld = 0;
    std::shared_ptr<const std::atomic<size_t>> m_elsewhere;
    size_t m_nReceiveLimit = kReceiveLimit;
};
