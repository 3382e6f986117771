#pragma once
// A throw-away OpenLDAP server on 127.0.0.1 and a free port, with its own configuration (LDAPv2
// binds allowed, anyone may read) and database in a temporary folder, loaded through ldapadd,
// and stopped with the test. Ready() is false when slapd or ldapadd is missing or fails.

#include "TempDir.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

class SlapdDirectory {
public:
    static constexpr const char* kSlapd = "/usr/sbin/slapd";
    static constexpr const char* kSuffix = "c=TW";

    explicit SlapdDirectory(const std::string& ldif) {
        if (::access(kSlapd, X_OK) != 0 || std::system("command -v ldapadd >/dev/null 2>&1") != 0)
            return;
        m_port = FreePort();
        m_url = "ldap://127.0.0.1:" + std::to_string(m_port);
        const std::string dir = m_dir.str();
        std::filesystem::create_directories(m_dir.path() / "db");
        const std::string password = RandomText();
        m_dir.Write("admin.pw", password);
        m_dir.Write("slapd.conf",
                    "include /etc/ldap/schema/core.schema\n"
                    "include /etc/ldap/schema/cosine.schema\n"
                    "include /etc/ldap/schema/inetorgperson.schema\n"
                    "modulepath /usr/lib/ldap\nmoduleload back_mdb\n"
                    "allow bind_v2\n"
                    "pidfile " + dir + "/slapd.pid\nargsfile " + dir + "/slapd.args\n"
                    "database mdb\nmaxsize 10485760\nsuffix \"" + kSuffix + "\"\n"
                    "rootdn \"cn=admin," + kSuffix + "\"\nrootpw " + password + "\n"
                    "directory " + dir + "/db\n"
                    "access to * by * read\n");
        m_dir.Write("data.ldif", ldif);
        m_pid = ::fork();
        if (m_pid == 0) {
            // -d 0: stay in the foreground, so the test owns the process.
            ::execl(kSlapd, kSlapd, "-f", (dir + "/slapd.conf").c_str(), "-h", (m_url + "/").c_str(), "-d", "0",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (m_pid < 0 || !WaitForPort())
            return;
        const std::string load = "ldapadd -x -H " + m_url + " -D 'cn=admin," + kSuffix + "' -y '" + dir +
                                 "/admin.pw' -f '" + dir + "/data.ldif' >/dev/null 2>&1";
        m_ready = std::system(load.c_str()) == 0;
    }
    ~SlapdDirectory() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    SlapdDirectory(const SlapdDirectory&) = delete;
    SlapdDirectory& operator=(const SlapdDirectory&) = delete;

    bool Ready() const { return m_ready; }
    const std::string& Url() const { return m_url; }

private:
    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
        ::close(s);
        return ntohs(address.sin_port);
    }
    static std::string RandomText() {
        unsigned char bytes[12];
        RAND_bytes(bytes, sizeof bytes);
        std::string text;
        for (unsigned char b : bytes)
            text += "0123456789abcdef"[b & 15];
        return text;
    }
    bool WaitForPort() const {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const int s = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(m_port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(s);
            if (up)
                return true;
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    TempDir m_dir;
    int m_port = 0;
    std::string m_url;
    pid_t m_pid = -1;
    bool m_ready = false;
};
