// Fixture: the same using-declaration and directive as UsesWaits.cpp, and a constant of its own
// name apart (never compiled).
#include "Waits.h"

using namespace Orders;
using Orders::Route;
constexpr int kOwnLimit = 5;

int Routed() { return Route(kDesk) + kOwnLimit; }
