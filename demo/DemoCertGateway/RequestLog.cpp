#include "RequestLog.h"

#include "ZelCommon/files/LogRollover.h"

#include <QDateTime>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CRequestLog::Append(const std::string& path, const std::string& line) {
    const std::string text =
        QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString() + " " + line + "\n";
    CLogRollover::IfOver(path, kCap);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    return ::close(fd) == 0 && ok;
}

std::string CRequestLog::FieldLengths(const std::map<std::string, std::string>& fields) {
    std::string text;
    for (const auto& [name, value] : fields)
        text += (text.empty() ? "" : " ") + name + "(" + std::to_string(value.size()) + ")";
    return text;
}
