#pragma once
// One entry of a chart element's named property table: a value held as text and reached through
// the callbacks of the element that registered it, or a nested element (a child table).

#include <functional>
#include <string>

class CPropertyObject;

// The kind decides how a value is written to XML, which picture the property tree shows and
// which editor the property dialogs open; the value itself is always text.
enum PropertyKind : int {
    PROP_FLAG = 0,     // "0" or "1"
    PROP_INT = 1,      // whole number or enumeration code
    PROP_REAL = 2,     // real number
    PROP_RESERVED = 3, // registered by nothing; never written
    PROP_TEXT = 4,     // free text
    PROP_COLOR = 5,    // text form of CFormColor
    PROP_CHILD = 6,    // a nested element
    PROP_RECT = 7,     // "%d,%d,%d,%d"
    PROP_SIDES = 8,    // four side flags edited as a set
    PROP_FORMVAR = 9,  // name of a form variable
    PROP_FLAGSET = 10, // flag set
    PROP_ACTION = 20,  // setting it runs the setter; never shown or written
};

struct CPropertyNode {
    // Both callbacks run on the object whose table holds the entry, which is handed to them, so a
    // copied entry never reaches back into the element it was copied from.
    using Getter = std::function<std::string(CPropertyObject&)>;
    using Setter = std::function<void(CPropertyObject&, const std::string&)>;

    int m_nType = 0;
    std::string m_strName;
    std::string m_strValue;              // last known value; empty for child entries
    CPropertyObject* m_pChild = nullptr; // kind 6 only; not owned
    Getter m_getter;
    Setter m_setter;
};
