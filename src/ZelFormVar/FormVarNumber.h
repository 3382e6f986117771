#pragma once
// Conversions between the kinds of form variables, as the original C runtime did them with a
// 32-bit long (atol saturating, casts truncating toward zero) but without undefined results
// for values out of range.

#include <cstdint>
#include <string>

namespace formvar {
int32_t TextToLong(const std::string& text);  // atol
double TextToDouble(const std::string& text); // atof
int32_t DoubleToLong(double value);           // toward zero, saturating; NaN gives 0
uint32_t DoubleToULong(double value);         // toward zero, modulo 2^32 for negatives
} // namespace formvar
