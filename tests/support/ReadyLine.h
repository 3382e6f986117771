#pragma once
// Waiting for the line a server program writes once it is ready, or for its one-off setup run to
// end. A program under the sanitizers on a busy machine can be silent for a long while before it:
// the wait is for the line, within one generous bound, never for a time between lines.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <string>

// How long a server program may take to get ready, or to end its one-off setup run.
constexpr int kReadyBoundMs = 180000;

// The first line that starts with prefix; empty when the program ended or the bound passed
// without it. The lines before it are added to skipped.
inline QByteArray WaitForReadyLine(QProcess& process, const QByteArray& prefix, std::string* skipped = nullptr,
                                   int milliseconds = kReadyBoundMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith(prefix)) return line;
            if (skipped) *skipped += line.toStdString() + "\n";
        }
        if (process.state() == QProcess::NotRunning || clock.elapsed() > milliseconds) return {};
        process.waitForReadyRead(1000);
    }
}

// Runs a server program's one-off setup, "<program> --init --state <state> --install <root>";
// true when it ended well. What it wrote is added to output.
inline bool RunInit(const QString& program, const std::string& state, const std::string& root,
                    std::string& output) {
    QProcess init;
    init.start(program, {"--init", "--state", QString::fromStdString(state), "--install",
                         QString::fromStdString(root)});
    const bool ok = init.waitForFinished(kReadyBoundMs) && init.exitStatus() == QProcess::NormalExit &&
                    init.exitCode() == 0;
    output += (init.readAllStandardOutput() + init.readAllStandardError()).toStdString();
    return ok;
}
