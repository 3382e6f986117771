#pragma once
// The listening side of an endpoint's socket. Unlike QLocalServer it never gives its socket up
// when an accept fails: running out of file descriptors refuses that one connection (a spare
// descriptor makes room to take and close it) and keeps listening, and any other failure opens
// the socket again, so the process stays reachable.

#include <QObject>

#include <functional>
#include <string>

class QSocketNotifier;

namespace winmsg {

class CListener : public QObject {
public:
    // Called with each accepted, non-blocking descriptor, which it then owns.
    using Accepted = std::function<void(int fd)>;

    CListener(Accepted accepted, QObject* parent);
    ~CListener() override;

    // Binds the socket at path (replacing a file left there) and listens.
    bool Listen(const std::string& path);

private:
    bool Open();
    void Close();
    void OnReadable();
    void RefuseOne();
    void RetryLater(int milliseconds);

    Accepted m_accepted;
    std::string m_path;
    int m_fd = -1;
    int m_spare = -1;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace winmsg
