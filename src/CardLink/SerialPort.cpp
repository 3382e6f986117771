#include "SerialPort.h"

#include "Status.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace cardlink {

namespace {

// A byte not there after two polls of this wait is a time-out.
constexpr int kPollMs = 200;
constexpr int kPolls = 2;

bool SetRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CSIZE | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(INPCK | IXON | IXOFF);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, B19200);
    cfsetospeed(&tio, B19200);
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

} // namespace

std::string PortPath(const std::string& name) {
    if (name.size() > 3 && name.compare(0, 3, "COM") == 0 &&
        name.find_first_not_of("0123456789", 3) == std::string::npos) {
        if (const char* dev = std::getenv(("CARDLINK_" + name).c_str()); dev && *dev)
            return dev;
        const long n = std::strtol(name.c_str() + 3, nullptr, 10);
        if (n >= 1)
            return "/dev/ttyS" + std::to_string(n - 1);
    }
    return name;
}

int SerialPort::Open(const std::string& name) {
    Close();
    const std::string path = PortPath(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return kPortNotOpened;
    if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0 || !SetRaw(fd)) {
        ::close(fd);
        return kPortNotOpened;
    }
    fd_ = fd;
    return kOk;
}

void SerialPort::Close() {
    if (fd_ < 0)
        return;
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

int SerialPort::Write(const uint8_t* bytes, size_t count) {
    if (fd_ < 0)
        return kPortClosed;
    // Stale input goes; output needs no purge as every write is drained, and purging it would
    // drop what a pseudo-terminal's peer has not read yet.
    tcflush(fd_, TCIFLUSH);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd_, POLLOUT, 0};
            if (poll(&p, 1, kPollMs * kPolls) <= 0)
                return kPortNotOpened;
        } else {
            return kPortNotOpened;
        }
    }
    tcdrain(fd_);
    return kOk;
}

bool SerialPort::ReadByte(uint8_t& byte) {
    if (fd_ < 0)
        return false;
    for (int i = 0; i < kPolls; ++i) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, kPollMs) > 0 && ::read(fd_, &byte, 1) == 1)
            return true;
    }
    return false;
}

} // namespace cardlink
