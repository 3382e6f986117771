#pragma once
// How well a text reads on its background: the contrast ratio of two colours as the accessibility
// guidelines define it (relative luminance of sRGB), from 1 (the same) to 21 (black on white).
// Screens keep every text at kReadableContrast or more.

#include "ZelCommon/paint/ColorRef.h"
#include "ZelCommon/ZelCommonApi.h"

namespace zel {

constexpr double kReadableContrast = 4.5;

ZEL_COMMON_API double ContrastRatio(COLORREF first, COLORREF second);

// The grey of a text that is there but not in use (a disabled control): the one closest to a
// middle grey that still reads at kReadableContrast on the background.
ZEL_COMMON_API COLORREF MutedTextOn(COLORREF background);

// The colour itself when it reads at kReadableContrast against the other colour, else the least
// darker (against a light colour) or lighter (against a dark one) shade of it that does: a line's
// legend keeps its line's colour on a background that would wash it out.
ZEL_COMMON_API COLORREF ReadableShade(COLORREF colour, COLORREF other);

} // namespace zel
