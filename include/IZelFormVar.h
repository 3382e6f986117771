#pragma once
// A form variable: a named, typed array of values that belongs to one screen. Only the
// operations that the shared utilities call are declared so far; the screen runtime completes
// the interface in its designed slot order.

#include "IZelBase.h"

#include <string>

class IZelFormVar : public IZelBase {
public:
    // The element as text; an index at or beyond the size gives an empty text.
    virtual std::string GetStr(int index) = 0;
};
