// Every shipped palette keeps the colour pairs that controls draw by default readable: text on
// its background at a WCAG contrast ratio of at least 4.5; the quote boards' prices stay readable
// in every state the palettes colour; the selection of lists and trees reads.
#include "GuiApp.h"

#include "ZelCommon/paint/ColorMap.h"
#include "ZelCommon/paint/Contrast.h"
#include "ZelCommon/paint/FormColor.h"
#include "ZelCommon/paint/QtColor.h"
#include "ZelCommon/paint/ReadableSelection.h"

#include <QPalette>

#include <gtest/gtest.h>

#include <string>

namespace {

using zel::ContrastRatio;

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
            EXPECT_GE(ContrastRatio(text, background), zel::kReadableContrast)
                << file << ": " << pair.text << " on " << pair.background << " (" << pair.where << ")";
        }
    }
}

// A flashed cell's background: at level 2 the flash colour, at level 1 half way back to the
// cell's own, as the grid fades a changed cell.
COLORREF Flashed(COLORREF back, COLORREF flash, int level) {
    const auto blend = [level](int a, int b) { return static_cast<std::uint8_t>((level * b + (2 - level) * a) / 2); };
    return zel::RGB(blend(zel::GetRValue(back), zel::GetRValue(flash)),
                    blend(zel::GetGValue(back), zel::GetGValue(flash)),
                    blend(zel::GetBValue(back), zel::GetBValue(flash)));
}

// The quote boards (1001, the mini quote): prices up (3), down (4), unchanged (5), plain table
// text (9) and prices that are not live (36) on the cells (8) and their stripes (22, 23); a price
// at a limit in the limit text colour (35) on the limit-up (17) or limit-down (18) colour; each of
// them also while a tick flashes the cell in the flash colour (7). The shipped palettes only: the
// user's own palette is the user's choice.
TEST(ShippedPalette, BoardPricesReadInEveryState) {
    constexpr std::uint16_t kFlash = 7, kLimitText = 35;
    for (const char* file : {"ColorPal.xml", "ColorPal1.xml", "ColorPal2.xml", "ColorPal3.xml"}) {
        CColorMap palette;
        ASSERT_TRUE(palette.LoadColorTable(std::string(ZEL_SOURCE_DIR) + "/installation/Data/" + file)) << file;
        for (int level : {0, 1, 2}) {
            for (std::uint16_t back : {8, 22, 23}) {
                const COLORREF cell = Flashed(palette.GetColor(back), palette.GetColor(kFlash), level);
                for (std::uint16_t text : {3, 4, 5, 9, 36})
                    EXPECT_GE(ContrastRatio(palette.GetColor(text), cell), zel::kReadableContrast)
                        << file << ": " << text << " on " << back << " flashing " << level;
            }
            for (std::uint16_t limit : {17, 18})
                EXPECT_GE(ContrastRatio(palette.GetColor(kLimitText),
                                        Flashed(palette.GetColor(limit), palette.GetColor(kFlash), level)),
                          zel::kReadableContrast)
                    << file << ": limit text on " << limit << " flashing " << level;
        }
    }
}

// Lists and trees (the indicator tree, the settings dialog's lists) draw their selection in the
// application palette's highlight, the same under every shipped palette: once the program has set
// it up, the selected text reads on it, in a focused window and in another.
TEST(ShippedPalette, SelectedListAndTreeItemsRead) {
    EnsureGuiApp();
    const QPalette platform = QGuiApplication::palette();
    zel::InstallReadableSelection();
    const QPalette palette = QGuiApplication::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor text = palette.color(group, QPalette::HighlightedText);
        const QColor highlight = palette.color(group, QPalette::Highlight);
        EXPECT_GE(ContrastRatio(zel::FromQColor(text), zel::FromQColor(highlight)), zel::kReadableContrast)
            << group << ": " << text.name().toStdString() << " on " << highlight.name().toStdString();
        // Still a shade of the platform's highlight colour, not some other colour.
        EXPECT_NEAR(highlight.hslHue(), platform.color(group, QPalette::Highlight).hslHue(), 2) << group;
    }
}

} // namespace
