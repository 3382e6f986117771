#pragma once
// The item types in the order of both Type combos, with the value stored as TYPE.

#include <array>

struct ItemTypeEntry {
    const char* text;
    int type;
};

inline constexpr int kSkipType = 1000;

inline constexpr std::array<ItemTypeEntry, 13> kItemTypes{{
    {"Long", 1},
    {"ULong", 2},
    {"Double", 3},
    {"String", 4},
    {"VarString", 5},
    {"VarZeroString", 8},
    {"Date", 6},
    {"Time", 7},
    {"Const Long", 11},
    {"Const ULong", 12},
    {"Const Double", 13},
    {"Const String", 14},
    {"Skip", kSkipType},
}};
