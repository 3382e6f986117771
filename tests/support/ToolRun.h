#pragma once
// Runs a program of ours while this thread's event loop keeps running, so that a server living
// in the test process answers it; gives its exit code and standard output.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <string>
#include <thread>

inline bool WaitWithEvents(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct ToolRun {
    int exitCode = -1;  // -1: did not end in time (then killed) or crashed
    std::string output;
};

inline ToolRun RunTool(const QString& program, const QStringList& arguments, int milliseconds = 20000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    ToolRun run;
    if (!WaitWithEvents([&] { return process.state() == QProcess::NotRunning; }, milliseconds)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.output = process.readAllStandardOutput().toStdString();
    if (process.exitStatus() == QProcess::NormalExit) run.exitCode = process.exitCode();
    return run;
}
