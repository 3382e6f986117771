#pragma once
// A server program's error output, sent to a file rather than a pipe: a server that logs much
// (a flood of refused peers) while the test's thread waits in a blocking call would otherwise
// stall on a full pipe that nobody reads. The file is read on from where the last read ended.

#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QString>

#include <string>

class CErrorLog {
public:
    explicit CErrorLog(std::string file) : m_file(std::move(file)) {}

    // Before the program starts: its error output goes to the end of the file.
    void Attach(QProcess& process) const {
        process.setStandardErrorFile(QString::fromStdString(m_file), QIODevice::Append);
    }
    // What the program wrote since the last call.
    QString ReadNew() {
        QFile file(QString::fromStdString(m_file));
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_read)) return {};
        const QByteArray bytes = file.readAll();
        m_read += bytes.size();
        return QString::fromLocal8Bit(bytes);
    }

private:
    std::string m_file;
    qint64 m_read = 0;
};
