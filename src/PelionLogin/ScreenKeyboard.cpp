#include "ScreenKeyboard.h"

#include "winmsg/ProgramRunner.h"

#include <QFileInfo>
#include <QTimer>

CScreenKeyboard::CScreenKeyboard(std::string program) : m_program(std::move(program)) {}

CScreenKeyboard::~CScreenKeyboard() {
    Close();
}

int CScreenKeyboard::Start() {
    if (ProcessId() != 0) return CProgramRunner::Started;
    const QString program = QString::fromStdString(m_program);
    if (!QFileInfo(program).isAbsolute() || !QFileInfo::exists(program)) return CProgramRunner::FileNotFound;
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted()) return CProgramRunner::BadFormat;
    m_process = std::move(process);
    return CProgramRunner::Started;
}

void CScreenKeyboard::Close() {
    if (ProcessId() == 0) return;
    // The process object lives on until the keyboard has ended, so nothing waits for it here;
    // a keyboard that ignores the request for two seconds is killed.
    QProcess* process = m_process.release();
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QTimer::singleShot(2000, process, [process] { process->kill(); });
    process->terminate();
}

qint64 CScreenKeyboard::ProcessId() const {
    return m_process && m_process->state() == QProcess::Running ? m_process->processId() : 0;
}
