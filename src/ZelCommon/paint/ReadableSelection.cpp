#include "ZelCommon/paint/ReadableSelection.h"

#include "ZelCommon/paint/Contrast.h"
#include "ZelCommon/paint/QtColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace zel {

void InstallReadableSelection() {
    QPalette palette = QGuiApplication::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const COLORREF text = FromQColor(palette.color(group, QPalette::HighlightedText));
        const COLORREF highlight = FromQColor(palette.color(group, QPalette::Highlight));
        palette.setColor(group, QPalette::Highlight, ToQColor(ReadableShade(highlight, text)));
    }
    QGuiApplication::setPalette(palette);
}

} // namespace zel
