// Fixture: a file that includes the helper header and brings Orders into the global scope
// (never compiled).
#include "Waits.h"

using namespace Orders;
using Orders::Route;

int Sent() { return WaitFor([] { return true; }) ? Route(kDesk) : 0; }
