/*
 * Gives processes that share a state folder one common start moment for the day, kept in a small
 * text file that is read or replaced under an exclusive file lock.
 */
#include "market/MarketOrigin.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Holds an exclusive lock on the state folder's lock file while it lives.
class CFolderLock {
public:
    explicit CFolderLock(const QString& path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
    }
    // Closing the descriptor releases the flock.
    ~CFolderLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

private:
    int m_fd;
};

} // namespace

QDateTime MarketOrigin(const QString& stateDir, const QDateTime& now) {
    const CFolderLock lock(stateDir + "/market-origin.lock");
    QFile file(stateDir + "/market-origin.txt");
    if (file.open(QIODevice::ReadOnly)) {
        const QDateTime kept = QDateTime::fromString(QString::fromLatin1(file.readAll().trimmed()), Qt::ISODateWithMs);
        // A kept time later than now is also replaced: 10:00 read at 09:30 gives way to 09:30.
        if (kept.isValid() && kept.date() == now.date() && kept <= now) return kept;
    }
    // The commit renames a new file into place, so the lock is held on a separate file that stays.
    QSaveFile out(file.fileName());
    if (out.open(QIODevice::WriteOnly)) {
        out.write(now.toString(Qt::ISODateWithMs).toLatin1() + "\n");
        out.commit();
    }
    return now;
}
