#pragma once
// Where the main window goes on its screen: inside the work area (the screen less its panels),
// its frame included, so that the bars along its bottom edge stay in sight.

#include <QRect>

// The window's frame rectangle shrunk to the area where it is larger, then moved into it; an
// empty area changes nothing.
QRect FitInWorkArea(const QRect& frame, const QRect& area);
