#include "SocketEx.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

CSocketException::CSocketException(const std::string& message, const std::string& detail)
    : m_strText(message + "\n") {
    if (!detail.empty()) m_strText += "System Error Detail:" + detail;
}

int CSocketException::GetErrorMessage(char* buffer, size_t size) const {
    if (buffer && size > 0) {
        const size_t length = std::min(size - 1, m_strText.size());
        std::memcpy(buffer, m_strText.data(), length);
        buffer[length] = '\0';
    }
    return 1;
}

CSocketEx::CSocketEx(int timeoutMs, int connectedTimeoutMs)
    : m_nTimeout(timeoutMs), m_nConnectedTimeout(connectedTimeoutMs) {
    m_hAbort = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_hSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_hSocket < 0) {
        m_nLastError = errno;
        return;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(m_hSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        m_nLastError = errno;
        Close();
    }
}

CSocketEx::~CSocketEx() {
    Close();
    if (m_hAbort >= 0) ::close(m_hAbort);
}

void CSocketEx::Close() {
    if (m_hSocket >= 0) ::close(m_hSocket);
    m_hSocket = -1;
}

void CSocketEx::Abort() {
    std::lock_guard<std::mutex> lock(m_abortLock);
    m_bAborted = true;
    if (m_hAbort >= 0) {
        const uint64_t one = 1;
        (void)!::write(m_hAbort, &one, sizeof one);
    }
}

bool CSocketEx::Wait(short events) {
    {
        std::lock_guard<std::mutex> lock(m_abortLock);
        if (m_bAborted) {
            m_nLastError = ECANCELED;
            return false;
        }
    }
    pollfd fds[2] = {{m_hSocket, events, 0}, {m_hAbort, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(fds, m_hAbort >= 0 ? 2 : 1, m_nTimeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            m_nLastError = errno;
            return false;
        }
        if (ready == 0) {
            m_nLastError = ETIMEDOUT;
            return false;
        }
        if (m_hAbort >= 0 && (fds[1].revents & POLLIN)) {
            m_nLastError = ECANCELED;
            return false;
        }
        return true;
    }
}

bool CSocketEx::Connect(const std::string& host, int port) {
    if (m_hSocket < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (port < 0 || port > 65535) {
        m_nLastError = EINVAL;
        Close();
        return false;
    }
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
            m_nLastError = EINVAL;
            Close();
            return false;
        }
        address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }
    if (::connect(m_hSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) {
            m_nLastError = errno;
            Close();
            return false;
        }
        if (!Wait(POLLOUT)) {
            Close();
            return false;
        }
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            m_nLastError = error;
            Close();
            return false;
        }
    }
    m_nTimeout = m_nConnectedTimeout;
    return true;
}

void CSocketEx::Send(const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        if (m_hSocket < 0 || !Wait(POLLOUT)) RaiseWithError("Error sending data");
        const ssize_t written = ::send(m_hSocket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (written <= 0) {
            m_nLastError = errno;
            RaiseWithError("Error sending data");
        }
        sent += static_cast<size_t>(written);
    }
}

bool CSocketEx::ReadByte(char& byte) {
    for (;;) {
        if (m_hSocket < 0 || !Wait(POLLIN)) return false;
        const ssize_t got = ::recv(m_hSocket, &byte, 1, 0);
        if (got == 1) return true;
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        m_nLastError = got < 0 ? errno : 0;
        return false;
    }
}

std::string CSocketEx::GetErrorText() const {
    if (!m_nLastError) return {};
    char buffer[256];
    return ::strerror_r(m_nLastError, buffer, sizeof buffer);
}

void CSocketEx::RaiseWithError(const std::string& message) const {
    throw CSocketException(message, GetErrorText());
}
