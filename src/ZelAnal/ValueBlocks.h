#pragma once
// Storage for the values of series. Freed blocks of a good size are kept for the next series of
// the same size: a formula makes one chart-sized series per operation, and memory fresh from the
// system costs a page fault per page on first write.

#include <cstdint>

namespace zel::anal {

// size values (not initialised), or null when they cannot be had; null for size 0.
double* TakeValues(int64_t size);
// Gives back values that TakeValues gave for size values (null is ignored).
void GiveValues(double* values, int64_t size);

} // namespace zel::anal
