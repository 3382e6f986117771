#include "ConnBase.h"

#include "../frames/ConnMsgTTbl.h"
#include "../frames/ServerPacket.h"
#include "ServerPacketHeader.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/LogRollover.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

CConnBase::CConnBase(uint32_t connId) : m_nConnId(connId) {}

CConnBase::~CConnBase() {
    if (m_pLog) std::fclose(m_pLog);
}

const uint8_t* CConnBase::GetHeaderField(const uint8_t*, int, int& width) const {
    width = 0;
    return nullptr;
}

uint32_t CConnBase::SetTerminate(uint32_t bit) {
    if (IsConnected()) ShutdownSocket();
    return m_nTerminate.fetch_or(bit) | bit;
}

bool CConnBase::StartThreads() {
    m_nRunning = 0;
    m_nAlive = 3;
    m_threads[0] = std::thread(&CConnBase::ThreadMain, this, CONN_TERM_RECV);
    m_threads[1] = std::thread(&CConnBase::ThreadMain, this, CONN_TERM_SEND);
    m_threads[2] = std::thread(&CConnBase::ThreadMain, this, CONN_TERM_RECVPKT);
    for (int i = 0; i < 200 && m_nRunning.load() < 3; ++i)
        std::this_thread::sleep_for(50ms);
    return m_nRunning.load() >= 3;
}

void CConnBase::ThreadMain(uint32_t bit) {
    ++m_nRunning;
    if (bit == CONN_TERM_RECV)
        RecvLoop();
    else if (bit == CONN_TERM_SEND)
        SendLoop();
    else
        RecvPktLoop();
    --m_nRunning;
    // Each thread sets its own bit: exactly one sees all three and reports the end.
    uint32_t bits = SetTerminate(bit);
    if (bits == 0x111 || bits == 0x10111) OnDisconnect();
    --m_nAlive;
}

void CConnBase::RecvLoop() {
    m_bReadyEvent = true;
    while (m_nTerminate.load() == 0) {
        if (!IsConnected()) {
            std::this_thread::sleep_for(10ms);
            continue;
        }
        size_t length = 0;
        int error = 0;
        if (RecvPacket(length, error) < 0) break;
    }
}

void CConnBase::SendLoop() {
    while (m_nTerminate.load() == 0) {
        if (!IsConnected() || !m_sendQueue.WaitItems(10ms)) {
            if (!IsConnected()) std::this_thread::sleep_for(10ms);
            continue;
        }
        std::optional<CPacketQueue::Frame> frame = m_sendQueue.Pop();
        if (frame && !SendRaw(frame->data(), frame->size())) break;
    }
}

void CConnBase::RecvPktLoop() {
    while (!(m_nTerminate.load() != 0 && m_bReadyEvent.load())) {
        if (!m_recvQueue.WaitItems(10ms)) {
            m_bReadyEvent = true;
            continue;
        }
        // The frames waiting now go to the owner in one call on its thread, one at a time in
        // order, while this thread waits: one hand-over instead of one per frame.
        std::vector<CPacketQueue::Frame> frames;
        size_t bytes = 0;
        while (std::optional<CPacketQueue::Frame> frame = m_recvQueue.Pop()) {
            bytes += frame->size();
            frames.push_back(std::move(*frame));
        }
        // An owner that closed the connection, maybe in the call before, wants no more frames.
        auto dispatch = [this, &frames] {
            for (const CPacketQueue::Frame& frame : frames) {
                if (m_nTerminate.load() & CONN_TERM_INTR) break;
                Dispatch(frame.data(), frame.size());
            }
        };
        QCoreApplication* app = QCoreApplication::instance();
        if (frames.size() > 1 && app)
            QMetaObject::invokeMethod(app, dispatch, Qt::BlockingQueuedConnection);
        else
            dispatch();
        frames.clear();
        ReleaseReceived(bytes);
    }
}

size_t CConnBase::ReceivedBytesHeld() const {
    std::lock_guard lock(m_heldLock);
    return m_nHeld;
}

void CConnBase::CountHeldElsewhere(std::shared_ptr<const std::atomic<size_t>> bytes) {
    std::lock_guard lock(m_heldLock);
    m_elsewhere = std::move(bytes);
}

bool CConnBase::WaitReceiveRoom(size_t bytes) {
    std::unique_lock lock(m_heldLock);
    // While over the limit the socket is not read: what the server sends waits in the network,
    // not in this process. The copies elsewhere are taken by another process at its own pace,
    // so their bytes are looked at again every round.
    for (;;) {
        const size_t elsewhere = m_elsewhere ? m_elsewhere->load() : 0;
        if (m_nHeld + elsewhere == 0 ||
            (m_nHeld + JoiningBytes() + bytes) * kHeldCopies + elsewhere <= m_nReceiveLimit)
            break;
        if (m_nTerminate.load() != 0) return false;
        m_heldFreed.wait_for(lock, 50ms);
    }
    return m_nTerminate.load() == 0;
}

size_t CConnBase::QueueReceived(CPacketQueue::Frame frame) {
    {
        std::lock_guard lock(m_heldLock);
        m_nHeld += frame.size();
    }
    return m_recvQueue.Push(std::move(frame));
}

void CConnBase::ReleaseReceived(size_t bytes) {
    {
        std::lock_guard lock(m_heldLock);
        m_nHeld -= std::min(bytes, m_nHeld);
    }
    m_heldFreed.notify_all();
}

void CConnBase::ClearReceived() {
    std::lock_guard lock(m_heldLock);
    m_recvQueue.Clear();
    m_nHeld = 0;
}

void CConnBase::Stop() {
    SetTerminate(CONN_TERM_INTR);
    WaitThreadsEnd();
}

void CConnBase::WaitThreadsEnd() {
    // A frame handed to the owner waits for this thread's event loop, so the loop keeps running.
    QCoreApplication* app = QCoreApplication::instance();
    const bool pump = app && QThread::currentThread() == app->thread();
    while (m_nAlive.load() > 0) {
        if (pump) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(1ms);
    }
    // A handler run by the loop above may wait too; only one joins.
    std::lock_guard lock(m_joinLock);
    for (std::thread& thread : m_threads)
        if (thread.joinable()) thread.join();
}

FILE* CConnBase::OpenPrivateFile(const std::string& path, const char* mode) {
    int flags = O_CREAT | O_CLOEXEC;
    flags |= std::strchr(mode, '+') ? O_RDWR : O_WRONLY;
    if (std::strchr(mode, 'w'))
        flags |= O_TRUNC;
    else if (std::strchr(mode, 'a'))
        flags |= O_APPEND;
    int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) return nullptr;
    ::fchmod(fd, 0600);
    std::string fdMode = std::strchr(mode, 'a') ? "a" : "w";
    if (std::strchr(mode, '+')) fdMode += "+";
    FILE* file = ::fdopen(fd, fdMode.c_str());
    if (!file) ::close(fd);
    return file;
}

bool CConnBase::OpenLog(const std::string& path, const char* mode) {
    std::lock_guard lock(m_logLock);
    if (m_pLog) std::fclose(m_pLog);
    m_logPath = path;
    m_pLog = OpenPrivateFile(path, mode);
    m_bLogging = m_pLog != nullptr;
    return m_bLogging;
}

bool CConnBase::IsHiddenFrame(const uint8_t* frame, size_t length) const {
    ServerPacketHeader header;
    if (!m_pTRTable || !ServerPacketHeader::Read(frame, length, header)) return false;
    return m_pTRTable->GetKind(CServerPacket::TrText(header.trNumber)) == TR_KIND_LOGIN;
}

void CConnBase::LogPacket(const uint8_t* buffer, size_t length, int direction, bool closeLog, bool hidden) {
    std::lock_guard lock(m_logLock);
    if (!m_pLog) return;
    if (CLogRollover::IfOver(m_logPath, kLogCap)) {
        std::fclose(m_pLog);
        m_pLog = OpenPrivateFile(m_logPath, "a");
        m_bLogging = m_pLog != nullptr;
        if (!m_pLog) return;
    }
    char timeText[64];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(timeText, sizeof timeText, "[%y/%m/%d %H:%M:%S] - ", &local);
    if (direction == 1)
        std::fprintf(m_pLog, ">>>> Send #BeginPacket==%s==================================\n", timeText);
    else if (direction == 2)
        std::fprintf(m_pLog, "<<<< Recv #BeginPacket==%s===================================\n", timeText);
    else
        std::fprintf(m_pLog, "#BeginPacket==%s============================================\n", timeText);
    if (hidden) {
        std::fprintf(m_pLog, "(login-phase frame, %zu bytes not shown)\n\n", length);
        std::fflush(m_pLog);
        return;
    }
    // A frame's head says what it is; megabytes of its body in hexadecimal would only bury the
    // lines around it.
    const size_t shown = std::min(length, kLogDumpBytes);
    std::string hex, text;
    for (size_t i = 0; i < shown; ++i) {
        char cell[4];
        std::snprintf(cell, sizeof cell, "%02X ", buffer[i]);
        hex += cell;
        text += buffer[i] > 32 ? char(buffer[i]) : buffer[i] == 32 ? '.' : ' ';
        if ((i + 1) % 16 == 0) {
            std::fprintf(m_pLog, "%s    %s\n", hex.c_str(), text.c_str());
            hex.clear();
            text.clear();
        }
    }
    std::fprintf(m_pLog, "%-48s    %s\n", hex.c_str(), text.c_str());
    if (shown < length) std::fprintf(m_pLog, "(%zu bytes in all, the first %zu shown)\n", length, shown);
    std::fputc('\n', m_pLog);
    std::fflush(m_pLog);
    if (!closeLog) return;
    const std::string path = CEnvMgr::GetTempDir() + "/PelionClose.log";
    CLogRollover::IfOver(path, 10000);
    if (FILE* file = OpenPrivateFile(path, "a")) {
        std::fprintf(file, "%s%.*s\n", timeText, int(length), reinterpret_cast<const char*>(buffer));
        std::fclose(file);
    }
}
