// Fixture: a constant that OwnWait.cpp defines too, and a name Orders declares (never compiled).
const int kLimit = 6;

namespace {
int kDesk = 3;
}  // namespace

int Limit() { return kLimit + kDesk; }
