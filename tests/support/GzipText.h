#pragma once
// Text packed as one gzip member, the form in which servers hand out ".gz" files.

#include "Zlib.h"

#include <gtest/gtest.h>

#include <string>

inline std::string Gzip(const std::string& text) {
    std::string out;
    EXPECT_TRUE(CZlib::Gzip(text, out));
    return out;
}
