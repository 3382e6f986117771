#pragma once
// The form version table (Data/FormVerTbl.fgx): for each form file, the ten-digit version the
// server holds and the SHA-256 of that file. Every FORMVER element at any depth names a file in
// its FILENAME attribute; a later entry of a name replaces an earlier one. Names compare without
// regard to case.

#include <map>
#include <string>

class CXMLNode;

struct CFormVersion {
    std::string fileName;
    std::string version;
    std::string sha256;
};

class CFormVersionTable {
public:
    // Reads the table (its .fgx twin preferred); false when it does not open, and the table is
    // then empty.
    bool Open(const std::string& xmlPath);
    const CFormVersion* Find(const std::string& fileName) const;
    size_t Size() const { return m_entries.size(); }

private:
    void Read(const CXMLNode& element);

    std::map<std::string, CFormVersion> m_entries; // key: lower-case file name
};
