#pragma once
// Sorts the first count keys (case-sensitively, ascending or descending) and moves each value
// with its key. Fewer than two items, or more than the arrays hold: errno EINVAL and false.

#include "ZelCtrls/ZelCtrlsApi.h"

#include <string>
#include <vector>

ZEL_CTRLS_API bool SortStringPairs(std::vector<std::string>& keys, std::vector<std::string>& values, int count,
                     bool ascending);
