#pragma once
// The designer on an installed-like tree: every library of the build in Bin, the shipped data
// files, and a copy of the shipped forms, with the designer's frame found through ZelFormEdit.

#include "AnswerWhenShown.h"
#include "DesignView.h"
#include "DesignerWindow.h"
#include "Gallery.h"
#include "IZelMainFrame.h"
#include "PromptRecorder.h"
#include "TempDir.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/system/ModuleLoader.h"
#include "ZelFormEdit/ZelFormEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class DesignerTree : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureWidgetApp();
        namespace fs = std::filesystem;
        const fs::path root = m_root.path();
        fs::create_directories(root / "Bin");
        for (const auto& entry : fs::directory_iterator(std::string(ZEL_BINARY_DIR) + "/Bin"))
            if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), root / "Bin" / entry.path().filename());
        // The shipped folders: forms, their request definitions, data and images.
        for (const auto& entry : fs::directory_iterator(std::string(ZEL_SOURCE_DIR) + "/installation"))
            if (entry.is_directory()) fs::copy(entry.path(), root / entry.path().filename(), fs::copy_options::recursive);
        // The packed twins the build makes (request definitions, palettes, forms), as installed.
        const fs::path packed = std::string(ZEL_BINARY_DIR) + "/installation";
        for (const auto& entry : fs::recursive_directory_iterator(packed))
            if (entry.path().extension() == ".fgx") {
                const fs::path target = root / fs::relative(entry.path(), packed);
                fs::create_directories(target.parent_path());
                fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
            }
        CEnvMgr::Reset((root / "Bin" / "ZelDesigner").string());
        BeforeFrame();
        ASSERT_TRUE(m_library.Load("ZelFormEdit.dll")) << m_library.GetError();
        auto create = m_library.Function<IZelMainFrame* (*)()>("CreateZelMainFrame");
        m_destroy = m_library.Function<void (*)(IZelMainFrame*)>("DestroyZelMainFrame");
        ASSERT_TRUE(create && m_destroy);
        m_frame = create();
        ASSERT_NE(m_frame, nullptr);
        m_prompts.prompts.clear();
    }
    void TearDown() override {
        m_window.reset();
        if (m_frame) m_destroy(m_frame);
        CEnvMgr::Reset();
    }
    // Runs once the tree is laid, before the frame loads its libraries.
    virtual void BeforeFrame() {}
    // Lays a library of the build into Bin under another name (a test dialogs library).
    void ReplaceLibrary(const std::string& built, const std::string& installedName) {
        std::filesystem::remove(m_root.path() / "Bin" / installedName);
        std::filesystem::create_symlink(built, m_root.path() / "Bin" / installedName);
    }
    CDesignerWindow& Window() {
        if (!m_window) m_window = std::make_unique<CDesignerWindow>(m_frame);
        return *m_window;
    }
    std::string FormPath(const std::string& name) const { return (m_root.path() / "Form" / name).string(); }

    TempDir m_root;
    PromptRecorder m_prompts;
    CModuleLoader m_library;
    IZelMainFrame* m_frame = nullptr;
    void (*m_destroy)(IZelMainFrame*) = nullptr;
    std::unique_ptr<CDesignerWindow> m_window;
};
