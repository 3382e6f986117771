#include "ConnTCP.h"

#include "../frames/ServerPacket.h"
#include "ServerPacketHeader.h"

#include <QByteArray>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
constexpr int kMaxRounds = 2000;
constexpr int kMaxRetries = 20;
// A transfer's rounds are counted as time, not as partial reads or writes: a frame that trickles
// in one segment per wake takes many more of those than a slow link takes time.
constexpr std::chrono::milliseconds kRound{50};
constexpr auto kTransferTime = kMaxRounds * kRound;

bool OverTime(std::chrono::steady_clock::time_point start) {
    return std::chrono::steady_clock::now() - start > kTransferTime;
}

// The first IPv4 address of a host name; false when it has none.
bool Resolve(const std::string& host, in_addr& out) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

bool ReadAddress(const std::string& host, in_addr& out) {
    return ::inet_pton(AF_INET, host.c_str(), &out) == 1 || Resolve(host, out);
}
} // namespace

CConnTCP::~CConnTCP() {
    CloseSocket();
}

void CConnTCP::WaitSocket(short events) const {
    // A round between partial transfers lasts up to 50 ms, but ends as soon as the socket can
    // go on: the transfer's time bound holds without delaying every split frame.
    pollfd entry{m_socket, events, 0};
    ::poll(&entry, 1, int(kRound.count()));
}

bool CConnTCP::WaitReadable() const {
    pollfd entry{m_socket, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&entry, 1, int(m_recvTimeout.count()));
    while (ready < 0 && errno == EINTR);
    return ready != 0;
}

CConnTCP::ProxySpec CConnTCP::ParseProxySpec(const std::string& proxy) {
    ProxySpec spec;
    size_t first = proxy.find(':', 1);
    if (proxy.empty() || first == std::string::npos) return spec;
    spec.host = proxy.substr(0, first);
    std::string rest = proxy.substr(first + 1);
    size_t second = rest.find(':');
    if (second == std::string::npos) {
        spec.port = rest;
    } else {
        spec.port = rest.substr(0, second);
        spec.credentials = rest.substr(second + 1);
    }
    return spec;
}

bool CConnTCP::IsFinalError(int error) {
    switch (error) {
    case EBADF:
    case ENOTSOCK:
    case EOPNOTSUPP:
    case ENETDOWN:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case ENOTCONN:
    case EPIPE:
    case ESHUTDOWN:
    case ETIMEDOUT:
        return true;
    default:
        return false;
    }
}

bool CConnTCP::Connect(const std::string& address, const std::string& proxy) {
    if (IsConnected()) return true;
    size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == address.size()) return false;
    m_strHost = address.substr(0, colon);
    m_strPort = address.substr(colon + 1);

    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(uint16_t(std::atoi(m_strPort.c_str())));
    bool viaProxy = false;
    ProxySpec spec = ParseProxySpec(proxy);
    m_strProxyCredentials = spec.credentials;
    if (!spec.host.empty() && !spec.port.empty()) {
        if (!ReadAddress(spec.host, target.sin_addr)) return false;
        target.sin_port = htons(uint16_t(std::atoi(spec.port.c_str())));
        viaProxy = true;
    } else if (!ReadAddress(m_strHost, target.sin_addr)) {
        return false;
    }

    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) return false;
    if (::connect(m_socket, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        CloseSocket();
        return false;
    }
    if (viaProxy) {
        timeval timeout{60, 0};
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        if (m_nProxyConnect == 1 && !ProxyExchange()) {
            CloseSocket();
            return false;
        }
    }
    m_nTerminate = 0;
    if (!StartThreads()) {
        Stop();
        CloseSocket();
        return false;
    }
    sockaddr_in local{};
    socklen_t size = sizeof local;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &size);
    m_strLocalPort = std::to_string(ntohs(local.sin_port));
    // Notice 1 goes before the threads may start (and end), so that 2 can only follow it.
    m_bAnnounced = true;
    CWinMsg::PostMessage(m_hOwner, UM_CONN_NOTICE, 1, m_nConnId);
    m_bConnected = true;
    return true;
}

std::string CConnTCP::BuildProxyConnect() {
    m_strProxyConnect.clear();
    if (m_strHost.empty() || m_strPort.empty()) return m_strProxyConnect;
    m_strProxyConnect = "CONNECT " + m_strHost + ":" + m_strPort + " HTTP/1.0\r\n";
    if (!m_strProxyCredentials.empty())
        m_strProxyConnect += "Proxy-Authorization: Basic " +
                             QByteArray::fromStdString(m_strProxyCredentials).toBase64().toStdString() +
                             "\r\n";
    m_strProxyConnect += "\r\n";
    return m_strProxyConnect;
}

bool CConnTCP::ProxyExchange() {
    std::string request = BuildProxyConnect();
    if (request.empty()) return false;
    if (::send(m_socket, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
        return false;
    // Pieces of up to 10 bytes until a short one or the end of the reply head (an answer of a
    // multiple of 10 bytes would otherwise wait for the time-out).
    std::string answer;
    for (;;) {
        char piece[10];
        ssize_t got = ::recv(m_socket, piece, sizeof piece, 0);
        if (got <= 0) return false;
        answer.append(piece, size_t(got));
        if (got < ssize_t(sizeof piece) || answer.find("\r\n\r\n") != std::string::npos) break;
    }
    size_t blank = answer.find(' ');
    return blank != std::string::npos && answer.compare(blank + 1, 3, "200") == 0;
}

void CConnTCP::ShutdownSocket() {
    if (m_bConnected.exchange(false) && m_socket >= 0) ::shutdown(m_socket, SHUT_RDWR);
}

void CConnTCP::CloseSocket() {
    m_bConnected = false;
    if (m_socket >= 0) ::close(m_socket);
    m_socket = -1;
}

void CConnTCP::OnDisconnect() {
    ClearReceived();
    m_sendQueue.Clear();
    // A connect that failed after starting its threads told the owner nothing; nor does its end.
    if (m_bAnnounced) CWinMsg::PostMessage(m_hOwner, UM_CONN_NOTICE, 2, m_nConnId);
}

ssize_t CConnTCP::SocketRecv(void* buffer, size_t length) {
    return ::recv(m_socket, buffer, length, 0);
}

ssize_t CConnTCP::SocketSend(const void* buffer, size_t length) {
    return ::send(m_socket, buffer, length, MSG_NOSIGNAL);
}

int CConnTCP::RecvN(uint8_t* buffer, size_t& length, int& error) {
    size_t want = length;
    length = 0;
    for (int round = 0; round <= kMaxRounds; ++round) {
        ssize_t got = SocketRecv(buffer + length, want - length);
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            return -1;
        }
        length += size_t(got);
        if (length == want) return int(length);
    }
    return -1;
}

int CConnTCP::RecvRetrying(uint8_t* buffer, size_t& length, int& error, bool& closed) {
    const size_t want = length;
    length = 0;
    closed = false;
    // Inside a frame the time counts for the whole frame, however it is read; outside, from the
    // first bytes (the wait for a frame's first bytes is no transfer).
    std::optional<std::chrono::steady_clock::time_point> ownStart;
    if (m_bInFrame) ownStart = m_frameStart;
    int retries = 0;
    while (length < want) {
        // A server that sent part of a frame and then nothing would hold the connection for ever.
        if ((m_bInFrame || length > 0) && !WaitReadable()) {
            error = ETIMEDOUT;
            LogText("RECEIVE TIME-OUT: the rest of a frame did not come in " +
                        std::to_string(m_recvTimeout.count()) + " ms",
                    true);
            return -1;
        }
        ssize_t got = SocketRecv(buffer + length, want - length);
        if (got > 0) {
            length += size_t(got);
            if (length == want) break;
            retries = 0;
            if (!ownStart) ownStart = std::chrono::steady_clock::now();
            WaitSocket(POLLIN);
            if (OverTime(*ownStart)) {
                LogText("TickCount over!!", false);
                return -1;
            }
            continue;
        }
        // A peer that closed, or a socket shut down by a terminate, gives nothing more.
        error = got == 0 ? 0 : errno;
        closed = got == 0;
        if (closed || IsFinalError(error) || GetTerminate() != 0) {
            if (!closed) std::this_thread::sleep_for(50ms);
            return -1;
        }
        if (++retries > kMaxRetries) return -1;
        std::this_thread::sleep_for(20ms);
    }
    if (m_bStatistics) m_nBytesReceived += want;
    return int(length);
}

bool CConnTCP::SendRetrying(const uint8_t* buffer, size_t length, int& error) {
    size_t sent = 0;
    int retries = 0;
    const auto start = std::chrono::steady_clock::now();
    while (sent < length) {
        ssize_t put = SocketSend(buffer + sent, length - sent);
        if (put > 0) {
            sent += size_t(put);
            if (sent == length) break;
            retries = 0;
            WaitSocket(POLLOUT);
            if (OverTime(start)) return false;
            continue;
        }
        error = put < 0 ? errno : 0;
        if (IsFinalError(error) || GetTerminate() != 0) {
            std::this_thread::sleep_for(50ms);
            return false;
        }
        if (++retries > kMaxRetries) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

bool CConnTCP::SendRaw(const uint8_t* buffer, size_t length) {
    size_t sent = 0;
    while (sent < length) {
        ssize_t put = SocketSend(buffer + sent, length - sent);
        if (put <= 0) return false;
        sent += size_t(put);
    }
    return true;
}

bool CConnTCP::ReadFrame(std::vector<uint8_t>& frame) {
    uint8_t prefix[ServerPacketHeader::kLengthSize];
    size_t length = sizeof prefix;
    int error = 0;
    uint32_t bodyLength = 0;
    frame.clear();
    if (RecvN(prefix, length, error) < 0) return false;
    if (!CServerPacket::ReadBodyLength(prefix, bodyLength)) {
        LogText("PROTOCOL ERROR: body length " + std::to_string(bodyLength) + " over the limit", false);
        return false;
    }
    const size_t total = size_t(bodyLength) + ServerPacketHeader::kSize;
    if (!WaitReceiveRoom(total)) return false;
    // The buffer grows with the bytes that came: a length alone costs nothing, and a peer that
    // announces much and sends little holds at most twice what it sent. Doubling keeps the reads
    // and the copies few.
    m_bInFrame = true;
    m_frameStart = std::chrono::steady_clock::now();
    bool read = true;
    while (read && frame.size() < total) {
        const size_t at = frame.size();
        const size_t piece = std::min(total - at, std::max(kReadPiece, at));
        frame.reserve(at + piece);
        frame.resize(at + piece);
        length = piece;
        read = RecvN(frame.data() + at, length, error) >= 0;
    }
    m_bInFrame = false;
    if (!read) {
        frame.clear();
        return false;
    }
    if (IsLogging())
        LogPacket(frame.data(), frame.size(), 2, false, IsHiddenFrame(frame.data(), frame.size()));
    return true;
}

std::pair<const uint8_t*, size_t> CConnTCP::WireFrame(const uint8_t* buffer, size_t length) {
    size_t start = 0;
    if (length >= 5 && std::memcmp(buffer, "POST ", 5) == 0) {
        const uint8_t* end = static_cast<const uint8_t*>(memmem(buffer, length, "\r\n\r\n", 4));
        start = end ? size_t(end - buffer) + 4 : length;
    }
    start += ServerPacketHeader::kLengthSize;
    return start <= length ? std::pair{buffer + start, length - start}
                           : std::pair{buffer + length, size_t(0)};
}

const uint8_t* CConnTCP::GetHeaderField(const uint8_t* frame, int field, int& width) const {
    static constexpr int kOffsets[] = {0, 1, 2, 3, 4, 8, 12, 16, 20, 32, 36, 38, 40};
    static constexpr int kWidths[] = {1, 1, 1, 1, 4, 4, 4, 4, 12, 4, 2, 2, 4};
    if (field < 2 || field > 14) {
        width = 0;
        return nullptr;
    }
    width = kWidths[field - 2];
    return frame + kOffsets[field - 2];
}

uint32_t CConnTCP::GetLocalIp() const {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (m_socket < 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    return local.sin_addr.s_addr;
}

std::string CConnTCP::GetLocalIpText() const {
    uint32_t address = GetLocalIp();
    const auto* bytes = reinterpret_cast<const uint8_t*>(&address);
    char text[20];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}
