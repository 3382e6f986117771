// Arrays that the chart lends to scripts: a script names them by handle in setdata, never by
// address. Recalling an array empties every series still pointing at it.

#include "ChartDataObj.h"
#include "ModuleFunctions.h"
#include "ZelAnalExports.h"

#include <limits>
#include <unordered_map>
#include <vector>

namespace zel::anal {
namespace {

struct LentArray {
    double* values = nullptr;
    int count = 0;
    std::vector<PyObject*> borrowers; // owned references
};

std::unordered_map<int, LentArray>& Arrays() {
    static std::unordered_map<int, LentArray> arrays;
    return arrays;
}

} // namespace

bool FindLentArray(int handle, double*& values, int& count) {
    auto found = Arrays().find(handle);
    if (found == Arrays().end()) return false;
    values = found->second.values;
    count = found->second.count;
    return true;
}

void NoteBorrower(int handle, PyObject* series) {
    auto found = Arrays().find(handle);
    if (found == Arrays().end()) return;
    found->second.borrowers.push_back(Py_NewRef(series));
}

void ForgetBorrowers() {
    for (auto& [handle, array] : Arrays())
        array.borrowers.clear();
}

} // namespace zel::anal

using namespace zel::anal;

extern "C" {
ZEL_ANAL_API int ZelAnalLendArray(double* values, int count) {
    static int last = 0;
    if (!values || count < 0) return 0;
    do {
        last = last == std::numeric_limits<int>::max() ? 1 : last + 1;
    } while (Arrays().count(last));
    Arrays()[last] = LentArray{values, count, {}};
    return last;
}

ZEL_ANAL_API void ZelAnalRecallArray(int handle) {
    auto found = Arrays().find(handle);
    if (found == Arrays().end()) return;
    for (PyObject* borrower : found->second.borrowers) {
        auto* series = reinterpret_cast<ChartDataObj*>(borrower);
        if (!series->m_bOwnData && series->m_pData == found->second.values) Lend(series, nullptr, 0);
        Py_DECREF(borrower);
    }
    Arrays().erase(found);
}
}
