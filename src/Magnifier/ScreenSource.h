#pragma once
// Where the magnifier reads the screen from. The X11 source grabs the root window of every
// screen a rectangle meets; tests hand the window a picture of their own instead.

#include <QImage>
#include <QPoint>
#include <QRect>

class IScreenSource {
public:
    virtual ~IScreenSource() = default;
    // False where the screen cannot be read (Wayland, offscreen): the window then says so.
    virtual bool CanCapture() const = 0;
    // The pixels of rect in screen coordinates; parts outside every screen are black.
    virtual QImage Grab(const QRect& rect) = 0;
    // The largest right and bottom edges of the screens' rectangles, counted from 0 (screens
    // left of or above the primary one do not lower them).
    virtual QPoint DesktopEdges() const = 0;
    // The primary screen's size, for when the edges come out as 0.
    virtual QSize PrimarySize() const = 0;
};

// The X11 screens through QScreen::grabWindow of the root window.
class CX11ScreenSource : public IScreenSource {
public:
    bool CanCapture() const override;
    QImage Grab(const QRect& rect) override;
    QPoint DesktopEdges() const override;
    QSize PrimarySize() const override;
};

// The largest point the zoom point may take: the desktop edges less one, or, when an edge is 0,
// the primary screen's size less one, less one again.
QPoint ScreenLimits(const IScreenSource& source);
