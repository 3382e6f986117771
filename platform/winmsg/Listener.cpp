#include "Listener.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace winmsg {

namespace {

int OpenSpare() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

}  // namespace

CListener::CListener(Accepted accepted, QObject* parent) : QObject(parent), m_accepted(std::move(accepted)) {}

CListener::~CListener() {
    Close();
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    if (m_spare >= 0)
        ::close(m_spare);
}

bool CListener::Listen(const std::string& path) {
    m_path = path;
    if (m_spare < 0)
        m_spare = OpenSpare();
    return Open();
}

bool CListener::Open() {
    Close();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (m_path.size() >= sizeof address.sun_path)
        return false;
    m_path.copy(address.sun_path, m_path.size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    ::unlink(m_path.c_str());  // left by a process that held this block and died
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(m_path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
    return true;
}

void CListener::Close() {
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CListener::OnReadable() {
    // A bounded batch, so that a flood of connections does not starve the event loop.
    for (int i = 0; i < 64 && m_fd >= 0; ++i) {
        int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            m_accepted(fd);
            continue;
        }
        switch (errno) {
        case EAGAIN:
            return;
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            continue;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            RefuseOne();
            return;
        default:
            std::perror("winmsg: accept; listening again");
            if (!Open())
                RetryLater(1000);
            return;
        }
    }
}

// Out of descriptors: the waiting connection is taken with the spare one and closed, so its
// peer learns at once that it was refused instead of the listener spinning on it.
void CListener::RefuseOne() {
    if (m_spare >= 0) {
        ::close(m_spare);
        int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        m_spare = OpenSpare();
        if (m_spare >= 0)
            return;
    }
    // Someone else took the freed descriptor: wait for descriptors to come back.
    m_notifier->setEnabled(false);
    RetryLater(100);
}

void CListener::RetryLater(int milliseconds) {
    QTimer::singleShot(milliseconds, this, [this] {
        if (m_spare < 0)
            m_spare = OpenSpare();
        if (m_fd < 0) {
            if (!Open())
                RetryLater(1000);
        } else if (m_notifier) {
            m_notifier->setEnabled(true);
        }
    });
}

}  // namespace winmsg
