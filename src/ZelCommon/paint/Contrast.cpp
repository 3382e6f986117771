#include "ZelCommon/paint/Contrast.h"

#include <cmath>

namespace zel {

namespace {

double Linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(COLORREF colour) {
    return 0.2126 * Linear(GetRValue(colour)) + 0.7152 * Linear(GetGValue(colour)) +
           0.0722 * Linear(GetBValue(colour));
}

} // namespace

double ContrastRatio(COLORREF first, COLORREF second) {
    const double a = Luminance(first), b = Luminance(second);
    return a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05);
}

COLORREF MutedTextOn(COLORREF background) {
    // Towards white on a dark background, towards black on a light one: the side that reads
    // better has a readable grey on every background (white or black reads at 4.58 at least).
    const bool lighter = ContrastRatio(RGB(255, 255, 255), background) > ContrastRatio(RGB(0, 0, 0), background);
    const int step = lighter ? 1 : -1;
    for (int level = 128; level >= 0 && level <= 255; level += step) {
        const auto grey = static_cast<std::uint8_t>(level);
        if (ContrastRatio(RGB(grey, grey, grey), background) >= kReadableContrast) return RGB(grey, grey, grey);
    }
    return lighter ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

COLORREF ReadableShade(COLORREF colour, COLORREF other) {
    if (ContrastRatio(colour, other) >= kReadableContrast) return colour;
    const bool lighter = ContrastRatio(RGB(255, 255, 255), other) > ContrastRatio(RGB(0, 0, 0), other);
    const int target = lighter ? 255 : 0;
    // Mixed towards white or black a step at a time, the hue kept; the end (white or black)
    // reads on every colour the chosen side reads on.
    for (int step = 1; step <= 64; ++step) {
        const auto mix = [&](std::uint8_t channel) {
            return static_cast<std::uint8_t>(channel + (target - channel) * step / 64);
        };
        const COLORREF shade = RGB(mix(GetRValue(colour)), mix(GetGValue(colour)), mix(GetBValue(colour)));
        if (ContrastRatio(shade, other) >= kReadableContrast) return shade;
    }
    return RGB(target, target, target);
}

} // namespace zel
