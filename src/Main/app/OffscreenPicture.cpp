#include "OffscreenPicture.h"

#include "Main/MainFrame.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

COffscreenPicture::COffscreenPicture(CMainFrame& frame) {
    const char* dir = std::getenv("ZEL_SCREENSHOT_DIR");
    if (!dir || !*dir || QGuiApplication::platformName() != QLatin1String("offscreen")) return;
    const QString folder = QString::fromLocal8Bit(dir);
    frame.SetAfterStartScreen([&frame, folder] {
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/main-window.png");
        if (!frame.grab().save(path)) std::fprintf(stderr, "Main: %s not written\n", qPrintable(path));
        frame.CloseApp(CMainFrame::kConfirmed);
    });
}
