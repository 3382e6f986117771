#include "ScrollThumb.h"

#include "ChartMath.h"

#include <algorithm>

namespace zel::chart {

SScrollBar LayoutScrollBar(const CRect& client, const CRect& inner, int barCount) {
    SScrollBar bar;
    const int w = inner.Width();
    bar.track.bottom = client.bottom - 1;
    bar.track.top = bar.track.bottom - 18;
    bar.track.left = inner.left;
    bar.track.right = inner.right;
    if (w <= 0 || barCount <= 0 || static_cast<long long>(barCount) * kScrollBarPitch <= w) return bar;

    const int visible = w / kScrollBarPitch;
    bar.thumb = bar.track;
    bar.thumb.left += 1;
    bar.thumb.top += 1;
    bar.thumb.right = static_cast<int>(static_cast<long long>(w) * visible / barCount) + 2 * inner.left;
    // The added inner left edge must not push the thumb out of its track.
    bar.thumb.right = std::min(bar.thumb.right, bar.track.right);
    bar.slots = barCount + (w % kScrollBarPitch ? 1 : 0);
    bar.pixelsPerBar = static_cast<double>((bar.track.right - bar.thumb.right) - bar.track.left + bar.thumb.left) /
                       (bar.slots - w / static_cast<double>(kScrollBarPitch));
    return bar;
}

SThumbDrag DragThumb(const SScrollBar& bar, int dx, int firstBar, int barCount) {
    SThumbDrag drag;
    drag.thumb = bar.thumb;
    drag.firstBar = firstBar;
    const int width = drag.thumb.Width();
    drag.thumb.left += dx;
    drag.thumb.right += dx;
    if (drag.thumb.left < bar.track.left) {
        drag.thumb.left = bar.track.left;
        drag.thumb.right = drag.thumb.left + width;
        drag.firstBar = 0;
        drag.passedEnd = true;
    } else if (drag.thumb.right > bar.track.right) {
        drag.thumb.right = bar.track.right;
        drag.thumb.left = drag.thumb.right - width;
        drag.firstBar = std::max(0, barCount - bar.track.Width() / kScrollBarPitch);
        drag.passedEnd = true;
    } else if (bar.pixelsPerBar > 0) {
        const int k = static_cast<int>((drag.thumb.left - bar.track.left) / bar.pixelsPerBar + 0.5);
        if (k > 0) drag.firstBar = std::min(k, barCount);
    }
    return drag;
}

} // namespace zel::chart
