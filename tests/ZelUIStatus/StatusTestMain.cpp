// Widgets need one application object; window ids need a private runtime folder.
#include "TempDir.h"
#include "winmsg/RuntimeDir.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    TempDir runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
    CRuntimeDir::Reset();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
