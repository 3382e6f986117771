#pragma once
// The image a painter draws on, for routines that read the pixels under what they draw; null
// when the painter draws on anything else.

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

namespace morr {

inline QImage* PaintedImage(QPainter& dc) {
    QPaintDevice* device = dc.device();
    return device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
}

} // namespace morr
