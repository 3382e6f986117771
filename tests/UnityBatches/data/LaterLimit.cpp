// Fixture: a constant that OwnWait.cpp defines too (the second of one declaration), and a name
// Orders declares (never compiled).
const int kFloor = 1, kLimit = 6;

namespace {
int kDesk = 3;
}  // namespace

int Limit() { return kFloor + kLimit + kDesk; }
