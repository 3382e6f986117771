#include "FormDlgStyle.h"

#include <QApplication>
#include <QStyle>

#include <strings.h>

namespace formdlg {

namespace {
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

struct Word {
    const char* name;
    uint32_t bits;
};
constexpr Word kWords[] = {
    {"DLG_OVERLAPPED", 0},
    {"DLG_CAPTION", WS_CAPTION | WS_SYSMENU | DS_CENTER},
    {"DLG_CENTER", DS_CENTER},
    {"DLG_POPUP", WS_POPUP},
    {"DLG_CHILD", WS_CHILD},
    {"DLG_THIN", DS_CENTER},
    {"DLG_MORDALFRAME", WS_CAPTION | DS_CENTER | DS_MODALFRAME},
    {"DLG_NOTITLE", DS_CENTER | DS_MODALFRAME},
};
} // namespace

uint32_t StyleOfWords(const std::vector<std::string>& words, bool& thin) {
    if (words.empty()) return WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_MODALFRAME;
    uint32_t style = 0;
    for (const std::string& raw : words) {
        const std::string word = Trimmed(raw);
        for (const Word& known : kWords) {
            if (strcasecmp(word.c_str(), known.name) != 0) continue;
            style |= known.bits;
            if (strcasecmp(known.name, "DLG_THIN") == 0) thin = true;
        }
    }
    return style;
}

Qt::WindowFlags WindowFlagsOf(uint32_t style) {
    if (style & WS_CHILD) return Qt::Widget;
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if ((style & WS_CAPTION) == WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    else
        flags |= Qt::FramelessWindowHint;
    if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

FrameMetrics FrameMetricsOf(uint32_t style) {
    // Only a captioned window gets a frame from the window system here; a frameless popup's
    // border is painted inside its own client area.
    FrameMetrics metrics;
    if ((style & WS_CHILD) || (style & WS_CAPTION) != WS_CAPTION) return metrics;
    QStyle* look = QApplication::style();
    metrics.side = look ? look->pixelMetric(QStyle::PM_DefaultFrameWidth) : 1;
    if (style & DS_MODALFRAME) metrics.side += 1;
    metrics.caption = look ? look->pixelMetric(QStyle::PM_TitleBarHeight) : 20;
    return metrics;
}

} // namespace formdlg
