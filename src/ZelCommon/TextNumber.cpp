#include "TextNumber.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace zel {
namespace {

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return c;
}

// Rounds a string of decimal digits to its first n digits, half away from zero as the original
// runtime rounded its digit strings; returns true when the rounding carried out of the first
// digit (the digits then read "100...").
bool RoundDigits(std::string& digits, size_t n) {
    if (digits.size() <= n) {
        digits.append(n - digits.size(), '0');
        return false;
    }
    bool up = digits[n] >= '5';
    digits.resize(n);
    if (!up)
        return false;
    for (size_t i = n; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    digits.resize(n);
    return true;
}

void DropTrailingFractionZeros(std::string& text, size_t fractionEnd) {
    size_t point = text.find('.');
    if (point == std::string::npos || point > fractionEnd)
        return;
    size_t last = fractionEnd;
    while (last > point + 1 && text[last - 1] == '0')
        --last;
    text.erase(last, fractionEnd - last);
}

}  // namespace

long long TextToLong(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    unsigned long long magnitude = 0;
    const unsigned long long limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
        if (magnitude >= limit) {
            magnitude = limit;
            break;
        }
    }
    if (negative)
        return magnitude == limit ? std::numeric_limits<long long>::min() : -static_cast<long long>(magnitude);
    return static_cast<long long>(magnitude);
}

double TextToDouble(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string_view rest = text.substr(i);
    bool startsNumber = !rest.empty() && (IsDigit(rest[0]) || (rest[0] == '.' && rest.size() > 1 && IsDigit(rest[1])));
    if (!startsNumber)
        return 0.0;
    double value = 0.0;
    auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Rare: let the C library tell overflow from underflow.
        std::string copy(rest.substr(0, static_cast<size_t>(result.ptr - rest.data())));
        value = strtod_l(copy.c_str(), nullptr, CLocale());
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

std::string Gcvt(double value, int digits) {
    assert(digits >= 1 && digits <= 17 && std::isfinite(value));
    if (value == 0.0)
        return "0.";  // also for -0: a display never shows "-0"
    // The original runtime first took 17 significant digits and rounded those again to the
    // requested count; doing the same keeps its results where the two roundings differ.
    char sci[32];
    auto end = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 16).ptr;
    std::string mantissa;
    mantissa.reserve(17);
    const char* p = sci;
    for (; p < end && *p != 'e'; ++p)
        if (IsDigit(*p))
            mantissa += *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);

    std::string out;
    if (value < 0)
        out += '-';
    const auto n = static_cast<size_t>(digits);
    if (exponent < -1 || exponent > digits - 1) {
        if (RoundDigits(mantissa, n))
            ++exponent;
        out += mantissa[0];
        out += '.';
        out.append(mantissa, 1, std::string::npos);
        DropTrailingFractionZeros(out, out.size());
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exp;
        return out;
    }
    int decimalPoint = exponent + 1;              // digits before the point, 0 for 0.1 to 0.99...
    const int decimals = digits - decimalPoint;  // fixed by the unrounded value, as in the original
    if (RoundDigits(mantissa, n))
        ++decimalPoint;
    if (decimalPoint <= 0) {
        out += '0';
    } else {
        const auto whole = static_cast<size_t>(decimalPoint);
        out.append(mantissa, 0, whole);
        if (mantissa.size() < whole)
            out.append(whole - mantissa.size(), '0');
    }
    if (decimals > 0) {
        out += '.';
        const size_t from = static_cast<size_t>(std::max(decimalPoint, 0));
        std::string fraction = from < mantissa.size() ? mantissa.substr(from) : std::string();
        fraction.resize(static_cast<size_t>(decimals), '0');
        out += fraction;
        DropTrailingFractionZeros(out, out.size());
    }
    return out;
}

int CLocaleSnprintf(char* buffer, size_t size, const char* format, ...) {
    locale_t previous = uselocale(CLocale());
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    uselocale(previous);
    return n;
}

}  // namespace zel
