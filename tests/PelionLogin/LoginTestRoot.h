#pragma once
// The installation root of the login tests: the shipped tree by default; a test that needs its
// own images points the root at a temporary folder while it runs.

#include "ZelCommon/EnvMgr.h"

#include "TempDir.h"

#include <QImage>
#include <QString>

#include <filesystem>
#include <string>

inline std::string ShippedRoot() {
    return std::string(ZEL_SOURCE_DIR) + "/installation";
}

inline void UseRoot(const std::string& root) {
    CEnvMgr::Reset(root + "/Bin/PelionLoginTests");
}

class TempRoot {
public:
    TempRoot() {
        std::filesystem::create_directories(m_dir.path() / "Image");
        UseRoot(m_dir.str());
    }
    ~TempRoot() { UseRoot(ShippedRoot()); }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    // Saves the image as Image/<name> and returns its path.
    std::string SaveImage(const std::string& name, const QImage& image) const {
        const std::string file = m_dir.str() + "/Image/" + name;
        image.save(QString::fromStdString(file));
        return file;
    }
    std::string Root() const { return m_dir.str(); }

private:
    TempDir m_dir;
};
