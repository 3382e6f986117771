#pragma once
// The event log of the frame tests: the test program defines it and exports it, so the test
// libraries record into one list even while they are being unloaded.
extern "C" void ZelFrameTestLog(const char* event);

// The test libraries build with hidden symbols; their factories are exported with this.
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))
