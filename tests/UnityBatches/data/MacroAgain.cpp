// Fixture: a macro named as Distinct.cpp's, defined otherwise, and one named as Distinct.cpp's
// helper that it undefines again (never compiled).
#define TEST_CASE(name) int name = 0
#define ParseRow(text) 0
TEST_CASE(kRows);
#undef ParseRow
