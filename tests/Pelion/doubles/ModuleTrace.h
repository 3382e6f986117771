#pragma once
// The module doubles append one line per call they receive to the file named by the
// environment variable PELION_MODULE_TRACE, so tests in and out of process read what happened
// and in which order.

#include <cstdio>
#include <cstdlib>
#include <string>

inline void TraceCall(const std::string& line) {
    const char* path = std::getenv("PELION_MODULE_TRACE");
    if (!path) return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}
