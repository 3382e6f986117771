#pragma once
// The on-screen keyboard program that the login window starts for the user. Only the process
// this object started is ever closed, found by its process id, never another window that
// happens to carry the same title.

#include <QProcess>

#include <memory>
#include <string>

class CScreenKeyboard {
public:
    static constexpr char kDefaultProgram[] = "/usr/bin/onboard";

    explicit CScreenKeyboard(std::string program = kDefaultProgram);
    ~CScreenKeyboard();
    CScreenKeyboard(const CScreenKeyboard&) = delete;
    CScreenKeyboard& operator=(const CScreenKeyboard&) = delete;

    // Starts the program by its absolute path, without a shell, unless the one started earlier
    // still runs. The result is a CProgramRunner start result: Started, FileNotFound when the
    // program is not installed, BadFormat when it cannot be run.
    int Start();
    // Asks the started keyboard to end; nothing when none runs.
    void Close();
    // The started keyboard's process id, 0 when none runs.
    qint64 ProcessId() const;

private:
    std::string m_program;
    std::unique_ptr<QProcess> m_process;
};
