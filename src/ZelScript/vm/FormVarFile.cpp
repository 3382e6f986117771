#include "FormVarFile.h"

#include "IZelFormVar.h"
#include "ZelApiModule.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/FileBytes.h"
#include "ZelCommon/xml/XMLData.h"
#include "ZelCommon/xml/XMLNode.h"
#include "ZelCommon/xml/XMLParser.h"
#include "ZelCommon/files/ZelPath.h"

#include <strings.h>

#include <sstream>

namespace zel::script {
std::string FormVarFilePath(const std::string& name) {
    const std::string data = CEnvMgr::GetDataDir();
    std::string path = data + "/" + name;
    return CZelPath::IsUnder(path, data) ? path : std::string();
}

int ReadFormVarFile(IZelFormVar& formVar, const std::string& varName, const std::string& name) {
    const std::string path = FormVarFilePath(name);
    CXMLParser parser;
    if (path.empty() || !parser.FindXMLFile(path) || !parser.Open(path)) return 0;
    CXMLNode root = parser.GetRoot();
    if (strcasecmp(root.GetName().c_str(), "FORMVAR") != 0) return 1;
    long long items = 0;
    for (const CXMLNode& item : root.ChildElements())
        items += strcasecmp(item.GetName().c_str(), "ITEM") == 0;
    if (!WithinCap(varName, items)) return -1;
    formVar.RemoveAll();
    int index = 0;
    for (const CXMLNode& item : root.ChildElements())
        if (strcasecmp(item.GetName().c_str(), "ITEM") == 0) formVar.SetStr(item.GetText(), index++);
    return 1;
}

int WriteFormVarFile(IZelFormVar& formVar, const std::string& name) {
    const std::string path = FormVarFilePath(name);
    if (path.empty()) return 0;
    std::ostringstream out;
    CXMLData::WriteString(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    const int size = formVar.GetSize();
    CXMLData::WriteHeader(out, 0, 1, "FORMVAR",
                          {{"NAME", formVar.GetName()},
                           {"TYPE", std::to_string(formVar.GetType())},
                           {"SIZE", std::to_string(size)}});
    // Item texts are escaped, so that a value holding markup reads back as it was written. A file
    // past what FromFile reads is not written: nothing could read it back.
    for (int i = 0; i < size; ++i) {
        CXMLData::WriteWide(out, "\t<ITEM>" + CXMLData::Escape(formVar.GetStr(i)) + "</ITEM>\n");
        if (static_cast<size_t>(out.tellp()) > CFileBytes::kFormLimit) return 0;
    }
    CXMLData::WriteNodeEnd(out, 0, "FORMVAR");
    if (static_cast<size_t>(out.tellp()) > CFileBytes::kFormLimit) return 0;
    return CFileBytes::WriteReplacing(CZelPath::Resolve(path).string(), out.str()) ? 1 : 0;
}
} // namespace zel::script
