#include "FormLimits.h"

#include "ZelCommon/UtilLib.h"
#include "ZelCommon/xml/XMLNode.h"

#include <strings.h>

namespace zel::form {

std::string OversizedPart(const CXMLNode& root) {
    size_t controls = 0;
    for (const CXMLNode& control : root.GetChildElements()) {
        if (strcasecmp(control.GetName().c_str(), "CONTROL") != 0) continue;
        if (++controls > kMaxControls)
            return CUtilLib::UTF8toANSI("控制項超過 " + std::to_string(kMaxControls) + " 個");
        for (const CXMLNode& property : control.GetChildElements()) {
            if (strcasecmp(property.GetName().c_str(), "TEXT") != 0) continue;
            const size_t bytes = property.GetText().size();
            if (bytes > kMaxTextBytes)
                return CUtilLib::UTF8toANSI("控制項的 TEXT 有 " + std::to_string(bytes) + " 位元組, 上限 " +
                                            std::to_string(kMaxTextBytes) + " 位元組");
        }
    }
    return {};
}

} // namespace zel::form
