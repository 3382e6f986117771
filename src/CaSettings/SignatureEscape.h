#pragma once
// A signature's Base64 text as the broker's servers take it: an ASCII letter or digit stays, a
// white-space character becomes "+", any other byte "%" and two upper-case hexadecimal digits.

#include <string>
#include <string_view>

std::string EscapeSignature(std::string_view signature);
