#include "ZelCommon/ScriptData.h"

#include "ZelCommon/Cp950.h"
#include "ZelCommon/XMLData.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

void Trim(std::string& text) {
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && IsBlank(text[last - 1]))
        --last;
    text = text.substr(first, last - first);
}

// The source as CDATA content: every line end becomes CR LF (a CR LF already there stays one,
// so saving twice does not add empty lines), and every "]]>" is split across two sections,
// since it would otherwise end the section early and lose the rest of the script.
std::string CDataText(const std::string& source) {
    std::string out;
    out.reserve(source.size() + source.size() / 16);
    for (size_t i = 0; i < source.size(); ++i) {
        char c = source[i];
        if (CCp950::IsLeadByte(static_cast<uint8_t>(c)) && i + 1 < source.size()) {
            out += c;
            out += source[++i];
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < source.size() && source[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else if (source.compare(i, 3, "]]>") == 0) {
            out += "]]]]><![CDATA[>";
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

void CScriptData::WriteData(std::ostream& file, int level) {
    Trim(m_strSource);
    CXMLData::WriteNodeStart(file, level, "SCRIPT");
    CXMLData::WriteNodeStart(file, level, "SOURCE");
    CXMLData::WriteString(file, "<![CDATA[\r\n\r\n");
    CXMLData::WriteString(file, CDataText(m_strSource));
    CXMLData::WriteString(file, "\r\n\r\n]]>\r\n\r\n");
    CXMLData::WriteNodeEnd(file, level, "SOURCE");
    CXMLData::WriteNodeStart(file, level, "BINARY");
    CXMLData::WriteNodeEnd(file, level, "BINARY");
    CXMLData::WriteNodeEnd(file, level, "SCRIPT");
}
