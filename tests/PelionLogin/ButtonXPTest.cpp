// The image button: its size, its two images and the hover rule.
#include "PelionLogin/ButtonXP.h"

#include "LoginTestRoot.h"

#include <QApplication>
#include <QEnterEvent>

#include <gtest/gtest.h>

namespace {

QImage Filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

void Enter(CButtonXP& button) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&button, &event);
}

void Leave(CButtonXP& button) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&button, &event);
}

QColor Shown(CButtonXP& button) {
    return button.grab().toImage().pixelColor(2, 2);
}

} // namespace

TEST(ButtonXP, DrawsTheHoverImageOnlyWhileTheMouseIsOver) {
    TempRoot root;
    const std::string normal = root.SaveImage("n.bmp", Filled({30, 12}, Qt::blue));
    const std::string hover = root.SaveImage("h.bmp", Filled({50, 50}, Qt::red));
    CButtonXP button;
    button.move(7, 8);
    ASSERT_TRUE(button.SetImages(normal, hover));
    EXPECT_EQ(button.geometry(), QRect(7, 8, 30, 12)); // the normal image's size, not moved
    EXPECT_EQ(Shown(button), QColor(Qt::blue));
    Enter(button);
    EXPECT_EQ(Shown(button), QColor(Qt::red));
    Leave(button);
    EXPECT_EQ(Shown(button), QColor(Qt::blue));
}

TEST(ButtonXP, EmptyHoverPathSwitchesHoverOffForGood) {
    TempRoot root;
    const std::string normal = root.SaveImage("n.bmp", Filled({20, 10}, Qt::blue));
    const std::string hover = root.SaveImage("h.bmp", Filled({20, 10}, Qt::red));
    CButtonXP button;
    EXPECT_FALSE(button.SetImages({}, hover)); // no normal image: nothing changes
    EXPECT_TRUE(button.IsHoverDrawing());
    ASSERT_TRUE(button.SetImages(normal, {}));
    ASSERT_TRUE(button.SetImages(normal, hover));
    EXPECT_FALSE(button.IsHoverDrawing());
    Enter(button);
    EXPECT_EQ(Shown(button), QColor(Qt::blue));
}

TEST(ButtonXP, ImageOutsideTheImageFolderShrinksTheButton) {
    TempRoot root;
    root.SaveImage("n.bmp", Filled({20, 10}, Qt::blue));
    CButtonXP button;
    button.resize(40, 40);
    EXPECT_TRUE(button.SetImages(root.Root() + "/Image/../../x.bmp", {}));
    EXPECT_EQ(button.size(), QSize(0, 0));
}
