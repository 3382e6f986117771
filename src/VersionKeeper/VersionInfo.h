#pragma once
// One file of a version table, and the lists the comparison fills.

#include <string>
#include <vector>

struct CVersionInfo {
    std::string name;    // NAME: the file as the server stores it, often ending ".gz"
    std::string path;    // PATH: folder under the installation root, "/" between parts
    std::string version; // element text, compared byte-wise
    std::string rerun;   // RERUN: "0"/"" now, "1" after a restart, "9" remove
    std::string sha256;  // SHA256: hex digest of the installed (uncompressed) file
};

using CVersionInfoArray = std::vector<CVersionInfo>;
