#include "ZelCtrls/SortStringPairs.h"

#include <cerrno>
#include <utility>

namespace {

// Hoare partitioning around the middle key; recursion on the smaller side keeps the stack short.
void QuickSort(std::vector<std::string>& keys, std::vector<std::string>& values, int first, int last,
               bool ascending) {
    while (first < last) {
        const std::string pivot = keys[static_cast<std::size_t>((first + last) / 2)];
        auto before = [&](const std::string& a, const std::string& b) { return ascending ? a < b : b < a; };
        int i = first, j = last;
        while (i <= j) {
            while (before(keys[static_cast<std::size_t>(i)], pivot))
                ++i;
            while (before(pivot, keys[static_cast<std::size_t>(j)]))
                --j;
            if (i <= j) {
                std::swap(keys[static_cast<std::size_t>(i)], keys[static_cast<std::size_t>(j)]);
                std::swap(values[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        }
        if (j - first < last - i) {
            QuickSort(keys, values, first, j, ascending);
            first = i;
        } else {
            QuickSort(keys, values, i, last, ascending);
            last = j;
        }
    }
}

} // namespace

bool SortStringPairs(std::vector<std::string>& keys, std::vector<std::string>& values, int count,
                     bool ascending) {
    if (count < 2 || static_cast<std::size_t>(count) > keys.size() ||
        static_cast<std::size_t>(count) > values.size()) {
        errno = EINVAL;
        return false;
    }
    try {
        QuickSort(keys, values, 0, count - 1, ascending);
    } catch (...) {
        errno = EINVAL;
        return false;
    }
    return true;
}
