// The magnifier reading a real X display: an Xvfb of the test's own, a window filled with one
// colour, the magnifier pointed at it by a drag, and the read-out of the pixel under the mouse.
#include "ScreenSource.h"
#include "ZoomWnd.h"

#include "Gallery.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class Filled : public QWidget {
public:
    explicit Filled(QColor color) : QWidget(nullptr, Qt::FramelessWindowHint), m_color(color) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

} // namespace

TEST(MagnifierLive, ReadsThePixelOfAWindowOnTheXDisplay) {
    static XvfbServer xvfb; // outlives the application's connection to it
    ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    EnsureWidgetApp();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    Filled target(QColor(12, 34, 56));
    target.setGeometry(800, 300, 200, 200);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));

    auto* wnd = new CZoomWnd(std::make_unique<CX11ScreenSource>());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wnd));
    EXPECT_EQ(wnd->Limits(), QPoint(1279, 1023));
    // Drag from the magnifier onto the filled window and let go there.
    const QPoint onTarget(900, 400);
    const QPoint local = wnd->mapFromGlobal(onTarget);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(wnd->mapToGlobal(QPoint(20, 20))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(wnd, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(onTarget), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(wnd, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(onTarget), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(wnd, &release);
    EXPECT_EQ(wnd->ZoomPoint(), onTarget);
    // Wait for the next refresh to read the screen, then read out the view's centre.
    QTest::qWait(CZoomWnd::kRefreshMs + 200);
    ASSERT_FALSE(wnd->View().isNull());
    const QRect source = wnd->SourceRect();
    const QPoint inView((onTarget.x() - source.x()) * wnd->Zoom() + 1, (onTarget.y() - source.y()) * wnd->Zoom() + 1);
    QMouseEvent over(QEvent::MouseMove, QPointF(inView), QPointF(wnd->mapToGlobal(inView)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(wnd, &over);
    EXPECT_EQ(wnd->PaneText(1), QString::asprintf("(%3d,%3d)", onTarget.x(), onTarget.y()));
    EXPECT_EQ(wnd->PaneText(2), "RGB( 12, 34, 56)");
    SaveGalleryWidget("magnifier-live", *wnd);
    delete wnd;
}
