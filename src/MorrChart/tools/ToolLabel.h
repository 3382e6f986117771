#pragma once
// The ratio labels of the analytic tools: text with its top-left corner at a point, in the
// form's text colour, with the painter's font and background.

#include <string>

class QPainter;

namespace morr {

void DrawToolLabel(QPainter& dc, int x, int y, const std::string& text);

} // namespace morr
