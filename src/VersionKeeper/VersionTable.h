#pragma once
// A version table file (ZelVerTbl.fgx) opened for reading. A missing file is created as an empty
// table with main version "0000000000" and then read like any other.

#include "VersionKeeper/VersionInfo.h"

#include <iosfwd>
#include <map>
#include <memory>
#include <string>

class CXMLNode;

class CVersionTable {
public:
    static constexpr const char* kEmptyMainVersion = "0000000000";

    void Open(const std::string& path);
    void Read(const CXMLNode& element);
    std::string GetMainVersion() const { return m_mainVersion; }
    void GetEntries(std::string& mainVersion, CVersionInfoArray& entries) const;
    // Plain XML of the table; attribute values and texts are escaped so that it reads back.
    void Write(std::ostream& file) const;
    void Close() { m_entries.clear(); }

    // 0 after a successful read, -1 when the file could not be parsed.
    int ReadFailed() const { return m_readFailed; }
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
    int m_readFailed = 0;
    std::string m_mainVersion;
    std::map<std::string, std::unique_ptr<CVersionInfo>> m_entries; // key: path "/" name
};
