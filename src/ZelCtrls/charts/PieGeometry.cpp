#include "PieGeometry.h"

#include <algorithm>
#include <cmath>

namespace zel::chart {

std::vector<int> PieAngles(const std::vector<double>& values) {
    double total = 0;
    for (double value : values)
        total += value;
    std::vector<int> angles;
    angles.reserve(values.size());
    int done = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        int angle;
        if (i + 1 == values.size())
            angle = 360 - done;
        else if (total == 0)
            angle = done;
        else
            angle = static_cast<int>(values[i] / total * 360 + 0.5);
        if (done + angle > 360) angle = 360 - done;
        done += angle;
        angles.push_back(std::max(angle, 0));
    }
    return angles;
}

CRect PieRect(const CRect& client, int titleHeight, bool hasTitle) {
    const int width = client.Width();
    const int side = std::min(width, client.bottom - (client.top + titleHeight));
    const int diameter = hasTitle ? side : side - titleHeight;
    CRect pie;
    pie.left = client.left + (width - side) / 2;
    pie.top = client.bottom - side;
    pie.right = pie.left + diameter;
    pie.bottom = pie.top + diameter;
    return pie;
}

CPoint PiePoint(const CRect& pie, int angle, bool label) {
    angle %= 360;
    if (angle < 0) angle += 360;
    // The designed constant, not full-precision pi.
    const double theta = angle * 3.1415926535 / 180;
    double radius = (pie.bottom - pie.top) * 0.5;
    if (label) radius = radius * 3 / 5;
    const double cx = (pie.left + pie.right) * 0.5;
    const double cy = (pie.top + pie.bottom) * 0.5;
    return {static_cast<int>(cx + std::sin(theta) * radius), static_cast<int>(cy - std::cos(theta) * radius)};
}

} // namespace zel::chart
