// Fixture: file-local helpers for the unity batch check (never compiled).
#include <string>

namespace {
int Parse(const std::string& text) { return static_cast<int>(text.size()); }
enum { kFirst = 1, kShared = 2 };
}  // namespace

static int Twice(int value) { return 2 * value; }

namespace Orders {
namespace {
struct Row {
    int Parse(long value) { return static_cast<int>(value); }  // a member: not file-local
};
}  // namespace
}  // namespace Orders

int Public(int value) { return Parse(std::to_string(value)) + Twice(value) + kFirst; }
