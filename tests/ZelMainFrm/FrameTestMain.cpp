// Controls made through the frame need an application object (offscreen in CTest). The event
// log is exported for the test libraries.
#include "FrameFixture.h"

#include <QApplication>

#include <gtest/gtest.h>

// Never destroyed: a test library still loaded at exit records its unloading after main.
std::vector<std::string>& g_frameEvents = *new std::vector<std::string>;

extern "C" __attribute__((visibility("default"))) void ZelFrameTestLog(const char* event) {
    g_frameEvents.emplace_back(event);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
