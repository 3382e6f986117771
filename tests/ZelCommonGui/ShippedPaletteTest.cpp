// Every shipped palette keeps the colour pairs that controls draw by default readable: text on
// its background at a WCAG contrast ratio of at least 4.5.
#include "ZelCommon/ColorMap.h"
#include "ZelCommon/FormColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

double Luminance(COLORREF rgb) {
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(zel::GetRValue(rgb)) + 0.7152 * channel(zel::GetGValue(rgb)) +
           0.0722 * channel(zel::GetBValue(rgb));
}

double Contrast(COLORREF a, COLORREF b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ShippedPalette, DefaultTextIsReadableOnItsBackground) {
    struct Pair {
        int text, background;
        const char* where;
    };
    const Pair pairs[] = {
        {2, 1, "text, radio and check box captions on the background"},
        {2, 15, "button caption and combo drop arrow on the button face"},
        {16, 15, "button text on the button face"},
        {9, 8, "table and tree text on the table background"},
        {9, 22, "table text on odd rows"},
        {9, 23, "table text on even rows"},
        {12, 11, "title text on the title background"},
        {32, 31, "selected tab label"},
        {34, 33, "other tab labels"},
        {3, 8, "rising prices in tables"},
        {4, 8, "falling prices in tables"},
        {5, 8, "unchanged prices in tables"},
        {6, 1, "emphasised text"},
        {25, 1, "hint text"},
        {30, 27, "axis text on the chart background"},
    };
    for (const char* file :
         {"ColorPal.xml", "ColorPal1.xml", "ColorPal2.xml", "ColorPal3.xml", "ColorPalUsr.xml"}) {
        CColorMap palette;
        ASSERT_TRUE(palette.LoadColorTable(std::string(ZEL_SOURCE_DIR) + "/installation/Data/" + file))
            << file;
        for (const Pair& pair : pairs) {
            const COLORREF text = palette.GetColor(static_cast<std::uint16_t>(pair.text));
            const COLORREF background = palette.GetColor(static_cast<std::uint16_t>(pair.background));
            EXPECT_GE(Contrast(text, background), 4.5)
                << file << ": " << pair.text << " on " << pair.background << " (" << pair.where << ")";
        }
    }
}

} // namespace
