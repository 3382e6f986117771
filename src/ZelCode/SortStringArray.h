#pragma once
// A list of texts that can be put in ascending order of their bytes.

#include <algorithm>
#include <string>
#include <vector>

class CSortStringArray : public std::vector<std::string> {
public:
    using std::vector<std::string>::vector;
    // std::string compares as unsigned bytes, which is the ordinal order the files use.
    void Sort() { std::sort(begin(), end()); }
};
