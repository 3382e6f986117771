// Fixture: file-local names that meet Waits.h's and UsesWaits.cpp's in one batch (never compiled).
namespace {
bool WaitFor(int milliseconds) { return milliseconds > 0; }
int Route(long account) { return static_cast<int>(account); }
}  // namespace

using Ledger::Route;
constexpr int kLimit = 5;

int Waited() { return WaitFor(5) ? Route(1L) + kLimit : 0; }
