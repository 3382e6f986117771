#pragma once
// The rubber band around the magnified area while the user drags: a frameless, top-most window
// that lets the mouse through and shows only its one-pixel border, so nothing under it is
// painted over or has to be repainted when it goes.

#include <QWidget>

class CSourceFrame : public QWidget {
public:
    CSourceFrame();
    // Shows the frame around rect (screen coordinates), one pixel outside it.
    void ShowAround(const QRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
};
