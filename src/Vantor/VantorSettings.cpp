#include "VantorSettings.h"

#include "ZelCommon/EnvMgr.h"
#include "ZelCommon/Profile.h"

namespace Vantor {

std::string SettingsFile() {
    return CEnvMgr::GetConfigDir() + "/Vantor.ini";
}

std::string Setting(const std::string& section, const std::string& key, const std::string& defaultValue) {
    return CProfile::GetString(SettingsFile(), section, key, defaultValue);
}

} // namespace Vantor
