#pragma once
// A Qt application and a private runtime folder for every messaging test; peers started by the
// tests inherit the folder through XDG_RUNTIME_DIR.

#include "TempDir.h"
#include "winmsg/RuntimeDir.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

class WinMsgTestEnv : public ::testing::Environment {
public:
    void SetUp() override {
        m_dir = std::make_unique<TempDir>();
        ::setenv("XDG_RUNTIME_DIR", m_dir->str().c_str(), 1);
        CRuntimeDir::Reset();
        // Our own folder, never the shared fallback: parallel runs must not meet.
        ASSERT_EQ(CRuntimeDir::Path(), m_dir->str() + "/zelta");
        static int argc = 1;
        static char name[] = "WinMsgTests";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override {
        m_app.reset();
        m_dir.reset();
    }

private:
    std::unique_ptr<TempDir> m_dir;
    std::unique_ptr<QCoreApplication> m_app;
};

inline ::testing::Environment* const g_winMsgTestEnv = ::testing::AddGlobalTestEnvironment(new WinMsgTestEnv);
