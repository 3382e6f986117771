#include "ZelCommon/files/CertRoot.h"

#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/Profile.h"
#include "ZelCommon/files/ZelPath.h"

namespace zel {
std::string CertRootDir(const std::string& home) {
    const std::string root = CZelPath::Normalize(
        CProfile::GetString(CEnvMgr::GetConfigDir() + "/Vantor.ini", "Signing", "CertRoot", "Tollo/551"));
    return !root.empty() && root[0] == '/' ? root : home + "/" + root;
}
} // namespace zel
