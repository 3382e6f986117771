// Fixture: helpers named apart from OverloadA.cpp's, a member and a macro call alike in name
// (never compiled).
#define TEST_CASE(name) void name()

namespace {
int ParseRow(const char* text) { return text[0]; }
// int Parse(int) in a comment is no definition
}  // namespace

namespace Orders {
int Parse(char value) { return value; }  // external linkage: one name for the whole program
}  // namespace Orders

struct Cell {
    static int Twice(int value) { return value + value; }  // a static member
};

namespace {
TEST_CASE(Parse) {}
auto kLambda = [](int value) { return value; };
}  // namespace
