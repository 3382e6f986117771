#pragma once
// Packet dumps (hexadecimal view with a text column) and raw byte logs.

#include <cstdio>
#include <string>

class CLogUtil {
public:
    static void LogHexViewBuf(const void* data, size_t count, FILE* stream);
    static void LogHexViewBuf(const void* data, size_t count, const std::string& fileName, const char* mode);
    static void LogRawBuf(const void* data, size_t count, FILE* stream);
    static void LogRawBuf(const void* data, size_t count, const std::string& fileName, const char* mode);
};
