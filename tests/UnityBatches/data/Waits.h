#pragma once
// Fixture: a helper header of a test folder (never compiled).
#include <functional>

bool WaitFor(const std::function<bool()>& done, int milliseconds = 1000);

namespace Orders {
int Route(int account);
constexpr int kDesk = 7;
}  // namespace Orders
