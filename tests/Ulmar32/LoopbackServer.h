#pragma once
// A one-thread TCP server on 127.0.0.1 and a free port for transport tests: it records what
// each connection sent and answers with fixed bytes, until the test ends it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class LoopbackServer {
public:
    // `requestBytes` 0: read an HTTP request (headers, then Content-Length bytes of body);
    // otherwise read exactly that many bytes. Then send `reply` and close.
    explicit LoopbackServer(std::string reply, size_t requestBytes = 0) : m_reply(std::move(reply)), m_requestBytes(requestBytes) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return m_port; }
    int Connections() const { return m_connections; }
    std::string Received() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    void Serve() {
        while (!m_stop) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 50) != 1)
                continue;
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++m_connections;
            std::string request = m_requestBytes ? ReadCount(fd, m_requestBytes) : ReadHttp(fd);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received += request;
            }
            for (size_t done = 0; done < m_reply.size();) {
                const ssize_t sent = ::send(fd, m_reply.data() + done, m_reply.size() - done, MSG_NOSIGNAL);
                if (sent <= 0)
                    break;
                done += static_cast<size_t>(sent);
            }
            ::close(fd);
        }
    }

    static bool ReadSome(int fd, std::string& into) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 5000) != 1)
            return false;
        char piece[4096];
        const ssize_t got = ::recv(fd, piece, sizeof piece, 0);
        if (got <= 0)
            return false;
        into.append(piece, static_cast<size_t>(got));
        return true;
    }
    static std::string ReadCount(int fd, size_t count) {
        std::string data;
        while (data.size() < count && ReadSome(fd, data)) {
        }
        return data;
    }
    static std::string ReadHttp(int fd) {
        std::string data;
        size_t end;
        while ((end = data.find("\r\n\r\n")) == std::string::npos)
            if (!ReadSome(fd, data))
                return data;
        size_t body = 0;
        if (const size_t at = data.find("Content-Length: "); at != std::string::npos && at < end)
            body = std::strtoul(data.c_str() + at + 16, nullptr, 10);
        while (data.size() < end + 4 + body && ReadSome(fd, data)) {
        }
        return data;
    }

    std::string m_reply;
    size_t m_requestBytes;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    std::string m_received;
    std::thread m_thread;
};
