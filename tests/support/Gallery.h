#pragma once
// The control gallery: tests that render controls save one PNG per control state under
// <build>/tests/gallery so that anyone can look at how the controls draw. Widgets need a
// QApplication (not only a QGuiApplication), made once per test program.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

inline void EnsureWidgetApp() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "zeltest";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Saves the picture as <build>/tests/gallery/<name>.png and returns the file's path.
inline QString SaveGalleryImage(const QString& name, const QImage& image) {
    const QString dir = QString(ZEL_BINARY_DIR) + "/tests/gallery";
    QDir().mkpath(dir);
    const QString file = dir + "/" + name + ".png";
    image.save(file);
    return file;
}

// Renders a widget (with its children) and saves it in the gallery.
inline QString SaveGalleryWidget(const QString& name, QWidget& widget) {
    return SaveGalleryImage(name, widget.grab().toImage());
}
