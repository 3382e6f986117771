#pragma once
// Reads the CODE nodes of a code-table description and the code files they name into the
// table, with the options of one load.

#include "CodeTableState.h"
#include "ZelCode/CodeFields.h"

#include <string>
#include <string_view>
#include <vector>

class CXMLNode;

// One field definition of a CODE node, in document order.
struct CItemInfo {
    long start = 0;  // byte offset of a fixed-width field
    long size = 0;   // its length
    long index = 0;  // part number of a separated field
    std::string name;
    CCodeFields::FieldId id = 0;
};

class CCodeLoader {
public:
    explicit CCodeLoader(zel::code::LoadOptions options) : m_options(options) {}

    void ReadXML(const CXMLNode& root, const std::string& filter);
    void LoadFixed(const CXMLNode& node, const std::string& path);
    void LoadSeparated(const CXMLNode& node, const std::string& path, const std::string& separator);
    void Refresh(const CXMLNode& node, const std::string& path, bool separated, const std::string& separator);

    // The parts of text between separators (see CCodeTable::StrSplit), appended to parts.
    static void Split(std::string_view text, std::string_view separator, std::vector<std::string_view>& parts);

private:
    struct Definition {
        CItemInfo key;
        std::vector<CItemInfo> fields;
    };
    static Definition ReadDefinition(const CXMLNode& node);
    bool OpenCodeFile(const std::string& path, std::string& bytes) const;
    // Reads a code file and gives the market it fills (replacing an earlier one), or null.
    CCodeMarket* BeginMarket(const Definition& def, const std::string& path, std::string& bytes);
    bool IsInData(const std::string& path, const std::string& dataDir, const std::string& fileName) const;
    void Report(const std::string& text) const;
    // Reads every line into market; calls seen(fields) for each code the file lists.
    template <class Seen>
    static void FillFixed(CCodeMarket& market, const Definition& def, std::string_view bytes, Seen&& seen);
    template <class Seen>
    static void FillSeparated(CCodeMarket& market, const Definition& def, std::string_view bytes,
                              std::string_view separator, Seen&& seen);

    zel::code::LoadOptions m_options;
};
