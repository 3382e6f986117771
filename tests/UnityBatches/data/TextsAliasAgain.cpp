// Fixture: the same file-local type alias as TextsAlias.cpp (never compiled).
#include <string>
#include <vector>

namespace {
using Texts = std::vector<std::string>;
}  // namespace

int FirstLength(const Texts& texts) { return texts.empty() ? 0 : static_cast<int>(texts[0].size()); }
