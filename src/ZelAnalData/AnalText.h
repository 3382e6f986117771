#pragma once
// Text helpers of the indicator and strategy readers. Engine text is Big5: double-byte
// characters are kept whole and never case-mapped.

#include "ZelAnalData/ZelAnalDataExport.h"

#include <string>

class CXMLNode;

namespace zel::anal {

// Letters upper-cased, double-byte characters unchanged.
ZELANALDATA_EXPORT std::string ToUpper(const std::string& text);
bool EqualsNoCase(const std::string& a, const std::string& b);
// Leading and trailing blanks (space, tab, CR, LF, VT, FF) removed.
std::string Trim(const std::string& text);
// The element's text without the layout white space around it.
std::string NodeText(const CXMLNode& node);
// The value of the first attribute whose name matches without regard to case, or fallback.
std::string AttrOr(const CXMLNode& node, const std::string& name, const std::string& fallback = {});
// atol and atof: a text that does not begin with a number gives 0.
long ToLong(const std::string& text);
double ToDouble(const std::string& text);

} // namespace zel::anal
