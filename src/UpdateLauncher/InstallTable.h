#pragma once
// What the launcher may install: only files that the installed version table, verified against
// its signature, lists for installation after a restart (RERUN "1") with the SHA-256 of the file
// as it lies in the download folder.

#include "VersionKeeper/VersionInfo.h"

#include <string>

class CInstallTable {
public:
    // Reads <root>/Data/ZelVerTbl.fgx when it verifies against its ".sig"; false otherwise, and
    // then nothing is allowed.
    bool Load(const std::string& root);
    // relative: the file's path under the download folder ("Form/a.fgx").
    bool Allows(const std::string& relative, const std::string& file) const;

private:
    std::string m_root;
    CVersionInfoArray m_entries;
};
