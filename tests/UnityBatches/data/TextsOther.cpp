// Fixture: a file-local type alias of the same name as TextsAlias.cpp's for another type (never
// compiled).
#include <vector>

namespace {
using Texts = std::vector<int>;
}  // namespace

int Sum(const Texts& values) { return static_cast<int>(values.size()); }
