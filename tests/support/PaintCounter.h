#pragma once
// Counts the paint events a widget receives while it is installed as the widget's event filter,
// so a test can tell that a refresh repainted a window.

#include <QEvent>
#include <QObject>

class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};
