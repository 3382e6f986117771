// Web views need the "brelmont" scheme known before the application object, as the main
// program does it.
#include "ZelHtmlView/HtmlScheme.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    RegisterHtmlViewScheme();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
