#pragma once
// The QGuiApplication that text measuring and drawing need; made once per test program on the
// offscreen platform and kept until exit.

#include <QGuiApplication>

inline void EnsureGuiApp() {
    if (QGuiApplication::instance()) return;
    static int argc = 1;
    static char name[] = "zeltest";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}
