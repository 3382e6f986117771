#pragma once
// The window style of a form dialog: the designed style bits that the DLG_ words of a script
// give, and the Qt window flags and frame sizes that those bits stand for here.

#include <QRect>
#include <Qt>

#include <cstdint>
#include <string>
#include <vector>

namespace formdlg {

enum : uint32_t {
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_CAPTION = 0x00C00000,
    WS_BORDER = 0x00800000,
    WS_DLGFRAME = 0x00400000,
    WS_SYSMENU = 0x00080000,
    DS_CENTER = 0x00000800,
    DS_MODALFRAME = 0x00000080,
};

// The style of the two dialog templates: a popup with a border for dialogs, a child in bars.
constexpr uint32_t kDialogTemplateStyle = WS_POPUP | WS_BORDER;
constexpr uint32_t kBarTemplateStyle = WS_CHILD;

// The bits of a list of words (trimmed, compared without case; unknown words add nothing). An
// empty list gives the captioned modal frame. thin is set by DLG_THIN.
uint32_t StyleOfWords(const std::vector<std::string>& words, bool& thin);

// The window flags of a style: a child widget, or a dialog window with a title bar for the
// caption bits and a close button for the system menu, frameless without a caption.
Qt::WindowFlags WindowFlagsOf(uint32_t style);

// What the window system's frame of a style adds around a client size: on each side, and the
// caption above. Nothing for children and frameless windows.
struct FrameMetrics {
    int side = 0;
    int caption = 0;
};
FrameMetrics FrameMetricsOf(uint32_t style);

} // namespace formdlg
