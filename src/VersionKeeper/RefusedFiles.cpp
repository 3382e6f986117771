#include "VersionKeeper/RefusedFiles.h"

#include "ZelCommon/UtilLib.h"

std::string RefusedFilesText(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    // Engine text: the prompt service shows Big5.
    std::string text = CUtilLib::UTF8toANSI("下列檔案未通過檢查,未予更新,仍使用已安裝的版本:");
    for (const std::string& name : names)
        text += "\n" + name;
    return text;
}
