#pragma once
// The module of the registry that makes form variables of each kind (1 long, 2 unsigned long,
// 3 double, 4 fixed text, 5 text with a 4-byte length, 6 date, 7 time, 8 text with a 4-digit
// length).

namespace zel {

// The module name of a kind; null outside 1..8, so that kinds read from files find no module.
inline const char* FormVarModuleName(int kind) {
    constexpr const char* kModules[9] = {nullptr,           "ZelLongFormVar",   "ZelLongFormVar",
                                         "ZelDoubleFormVar", "ZelStringFormVar", "ZelStringFormVar",
                                         "ZelLongFormVar",   "ZelLongFormVar",   "ZelStringFormVar"};
    return kind >= 1 && kind <= 8 ? kModules[kind] : nullptr;
}

} // namespace zel
