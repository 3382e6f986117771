#pragma once
// Every library builds with hidden symbols, so that two deliverables holding classes of the same
// name never run each other's code. What other deliverables call is marked with the library's
// own macro (ZEL_COMMON_API, ZEL_CTRLS_API, ...), each defined from this one, and so are the
// extern "C" factories of modules loaded by name.
#define ZEL_EXPORT __attribute__((visibility("default")))
