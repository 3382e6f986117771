#pragma once
// A nats-server of the test's own on 127.0.0.1: writes its configuration (a free port, the users
// with their permissions) into a temporary folder, starts it and stops it by pid. The port is
// read back from the server's log line; Start(port) starts it again on the same port.

#include "TempDir.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class NatsServer {
public:
    struct User {
        std::string name;
        std::string password;
        std::vector<std::string> publish;   // subjects it may publish to; empty = any
        std::vector<std::string> subscribe; // subjects it may subscribe to; empty = any
    };

    explicit NatsServer(std::vector<User> users = {}) : m_users(std::move(users)) {}
    ~NatsServer() { Stop(); }
    NatsServer(const NatsServer&) = delete;
    NatsServer& operator=(const NatsServer&) = delete;

    static std::string Binary() {
        for (const char* path :
             {"/usr/sbin/nats-server", "/usr/bin/nats-server", "/usr/local/bin/nats-server"})
            if (::access(path, X_OK) == 0) return path;
        return {};
    }

    // port 0 lets the server choose a free one. False when it did not come up within 10 s.
    bool Start(int port = 0) {
        const std::string log = (m_dir.path() / "nats.log").string();
        return StartConfig(m_dir.Write("nats.conf", Config(port, log)).string(), log);
    }

    // Runs a configuration written elsewhere (which must listen on 127.0.0.1 and log to log).
    bool StartConfig(const std::string& conf, const std::string& log) {
        Stop();
        const std::string binary = Binary();
        if (binary.empty()) return false;
        std::filesystem::remove(log);
        m_log = log;
        std::vector<std::string> args{binary, "-c", conf};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            // The server must not outlive a test that crashes.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(1);
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (m_pid < 0) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string text = ReadFile(log);
            const std::string marker = "Listening for client connections on 127.0.0.1:";
            const size_t at = text.find(marker);
            if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
                m_port = std::stoi(text.substr(at + marker.size()));
                return true;
            }
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Stop();
        return false;
    }

    void Stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        for (int k = 0; k < 250; ++k) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }

    bool Running() const { return m_pid > 0; }
    int Port() const { return m_port; }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::string Url() const { return "nats://" + HostPort(); }
    std::string LogText() const { return ReadFile(m_log); }

private:
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string Quoted(const std::string& text) {
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\"";
    }
    static std::string List(const std::vector<std::string>& items) {
        std::string out = "[";
        for (const std::string& item : items)
            out += (out.size() > 1 ? ", " : "") + Quoted(item);
        return out + "]";
    }

    std::string Config(int port, const std::string& log) const {
        std::string conf = "listen: " + Quoted("127.0.0.1:" + std::to_string(port ? port : -1)) + "\n";
        conf += "log_file: " + Quoted(log) + "\n";
        if (m_users.empty()) return conf;
        conf += "authorization {\n  users = [\n";
        for (const User& user : m_users) {
            conf += "    { user: " + Quoted(user.name) + ", password: " + Quoted(user.password);
            conf += ", permissions: { allow_responses: true";
            // allow_responses alone would leave publishing to reply subjects only.
            conf += ", publish: { allow: " +
                    List(user.publish.empty() ? std::vector<std::string>{">"} : user.publish) + " }";
            if (!user.subscribe.empty()) conf += ", subscribe: { allow: " + List(user.subscribe) + " }";
            conf += " } }\n";
        }
        return conf + "  ]\n}\n";
    }

    std::vector<User> m_users;
    TempDir m_dir;
    pid_t m_pid = 0;
    int m_port = 0;
    std::string m_log;
};
