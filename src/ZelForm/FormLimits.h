#pragma once
// The sizes a form may have. A form past them is damaged or hostile (a hundred thousand
// controls froze the client for seconds and kept most of a gigabyte): it is refused before any
// control is made, with a box that says what was too large.

#include <cstddef>
#include <string>

class CXMLNode;

namespace zel::form {

// Controls in one form: the largest shipped form has 120.
inline constexpr size_t kMaxControls = 5000;
// Bytes of one control's TEXT in a form file: the longest shipped one has 120.
inline constexpr size_t kMaxTextBytes = 256u << 10;

// What of the form under root is too large, as the box says it (engine text); empty when the
// form is within the limits.
std::string OversizedPart(const CXMLNode& root);

} // namespace zel::form
