#pragma once
// Moves the download tree over the installation file by file, deleting each old file first and
// retrying deletions and moves a bounded number of times.

#include <functional>
#include <string>
#include <vector>

class CLauncherLog;
class CInstallTable;

class CTreeTransfer {
public:
    CTreeTransfer(CLauncherLog& log, const CInstallTable& table, std::string downRoot)
        : m_log(log), m_table(table), m_downRoot(std::move(downRoot)) {}

    // 0 when every permitted file was moved (or the folder could not be listed), -1 when a file
    // could not be moved.
    int TransferTree(const std::string& folder, const std::string& destination);

    // The files left where they were (relative to the download folder), for the user to see.
    const std::vector<std::string>& Refused() const { return m_refused; }

    // Takes the messages waiting for this thread, ten rounds.
    static void PumpMessages();

private:
    bool MoveOne(const std::string& source, const std::string& destination);
    void RemoveOld(const std::string& destination);
    bool IsNeverMoved(const std::string& name) const;

    CLauncherLog& m_log;
    const CInstallTable& m_table;
    std::string m_downRoot;
    std::vector<std::string> m_refused;
};
