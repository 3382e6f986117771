// Fixture: the same names as OverloadA.cpp with other parameters or values (never compiled).
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFixture, "zel.fixture")  // no semicolon, as the macro is written
namespace {
long Parse(double value) { return static_cast<long>(value); }
const char* kText = "namespace { int Hidden() { return 0; } }";
}  // namespace

static long Twice(long value) { return 2 * value; }

enum : int { kShared = 3 };

long Other(double value) { return Parse(value) + Twice(1L) + kShared; }
