#pragma once
// Signals whose handlers are the program's own (the stop signals, a script's deadline). Code the
// program runs for others (a script through the C library) may replace such a handler or block
// the signal; the program sets them back where it hands control back to itself.

#include "ZelCommon/ZelCommonApi.h"

namespace zel {

// Records the handler set now for the signal as the program's own; recorded again, it replaces
// the earlier record.
ZEL_COMMON_API void KeepSignalHandler(int signal);

// Sets back every recorded handler that was replaced since, and unblocks the signals in the
// calling thread.
ZEL_COMMON_API void RestoreSignalHandlers();

} // namespace zel
