// Fixture: a file-local type alias (never compiled).
#include <string>
#include <vector>

namespace {
using Texts = std::vector<std::string>;
}  // namespace

int CountTexts(const Texts& texts) { return static_cast<int>(texts.size()); }
