// Widget tests need an application object (offscreen in CTest); skin images and pages come
// from the shipped installation tree.
#include "LoginTestRoot.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    UseRoot(ShippedRoot());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
