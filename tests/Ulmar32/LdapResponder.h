#pragma once
// A scripted LDAP directory on 127.0.0.1 and a free port: for each message the client sends it
// records the message and answers with the next step's bytes (any number of reply messages, or
// none), then closes when the script ends or the client hangs up.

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
#include <vector>

class LdapResponder {
public:
    explicit LdapResponder(std::vector<std::vector<unsigned char>> script) : m_script(std::move(script)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LdapResponder() {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    LdapResponder(const LdapResponder&) = delete;
    LdapResponder& operator=(const LdapResponder&) = delete;

    std::string Url() const { return "ldap://127.0.0.1:" + std::to_string(m_port); }
    // The messages received so far, each whole.
    std::vector<std::vector<unsigned char>> Received() {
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
            for (const auto& reply : m_script) {
                std::vector<unsigned char> message;
                if (!ReadMessage(fd, message))
                    break;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_received.push_back(message);
                }
                if (!reply.empty() && ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0)
                    break;
            }
            ::close(fd);
        }
    }

    static bool ReadExactly(int fd, size_t count, std::vector<unsigned char>& into) {
        while (count > 0) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 5000) != 1)
                return false;
            unsigned char piece[4096];
            const ssize_t got = ::recv(fd, piece, std::min(count, sizeof piece), 0);
            if (got <= 0)
                return false;
            into.insert(into.end(), piece, piece + got);
            count -= static_cast<size_t>(got);
        }
        return true;
    }
    // One SEQUENCE with a short or long definite length.
    static bool ReadMessage(int fd, std::vector<unsigned char>& message) {
        if (!ReadExactly(fd, 2, message))
            return false;
        size_t length = message[1];
        if (length & 0x80) {
            const size_t octets = length & 0x7F;
            if (octets == 0 || octets > 4 || !ReadExactly(fd, octets, message))
                return false;
            length = 0;
            for (size_t i = 0; i < octets; ++i)
                length = (length << 8) | message[2 + i];
        }
        return ReadExactly(fd, length, message);
    }

    std::vector<std::vector<unsigned char>> m_script;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::vector<unsigned char>> m_received;
};
