// A widget application and a private runtime folder (message windows, instance locks), so that
// parallel runs never meet.
#include "Gallery.h"
#include "TempDir.h"
#include "winmsg/RuntimeDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TempDir runtime;
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
    CRuntimeDir::Reset();
    EnsureWidgetApp();
    return RUN_ALL_TESTS();
}
