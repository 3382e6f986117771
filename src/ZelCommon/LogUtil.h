#pragma once
// Packet dumps (hexadecimal view with a text column) and raw byte logs.

#include "ZelCommon/ZelCommonApi.h"

#include <cstdio>
#include <string>

class ZEL_COMMON_API CLogUtil {
public:
    static void LogHexViewBuf(const void* data, size_t count, FILE* stream);
    static void LogHexViewBuf(const void* data, size_t count, const std::string& fileName, const char* mode);
    static void LogRawBuf(const void* data, size_t count, FILE* stream);
    static void LogRawBuf(const void* data, size_t count, const std::string& fileName, const char* mode);
};
