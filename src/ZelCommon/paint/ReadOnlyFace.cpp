#include "ZelCommon/paint/ReadOnlyFace.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace zel {

void ShowReadOnlyFace(QWidget& edit, bool readOnly) {
    QPalette palette = edit.palette();
    const QPalette standard = QApplication::palette(&edit);
    palette.setBrush(QPalette::Base, standard.brush(readOnly ? QPalette::Window : QPalette::Base));
    edit.setPalette(palette);
}

} // namespace zel
