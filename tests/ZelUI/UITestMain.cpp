// The UI shell is widgets: one application object for the whole program, and a private runtime
// folder for the window ids of the frames and the messages sent to the main window.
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
