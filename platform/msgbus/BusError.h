#pragma once
// Recording the last error of a call (inside the layer).

#include "msgbus/BusTypes.h"

#include <string>

// Records the error for BusGetLastErrorInfo and returns result, so a failing call can end with
// return BusError(...).
int BusError(int result, BusSubCode subCode, std::string text, int responseCode = 0);
