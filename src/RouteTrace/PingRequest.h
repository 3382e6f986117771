#pragma once
// What the dialog asks of the worker for one trace. Zero hops and a zero time-out take the
// defaults, which the trace writes back.

#include <string>

struct PingRequest {
    static constexpr size_t kMaxTarget = 127;
    static constexpr int kDefaultHops = 30;
    static constexpr int kDefaultTimeout = 5000;
    static constexpr int kMaxData = 8192;

    std::string target; // a name or dotted address, at most kMaxTarget bytes
    int resolveNames = 1;
    int trace = 1;
    int maxHops = 0;
    int dataSize = 64;
    int timeout = 0; // milliseconds per probe
};
