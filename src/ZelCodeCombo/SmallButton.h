#pragma once
// The face of the code input's small buttons ("輪", "查"): a raised button face (sunken while
// pressed) with its one-character caption in palette colour 2, and a white frame and focus
// rectangle when it has the focus. Drawn one pixel wider to the left, over the neighbour's edge.

class QAbstractButton;
class QPainter;
class QString;

namespace codecombo {
void PaintSmallButton(QPainter& painter, const QAbstractButton& button, const QString& caption);
}
