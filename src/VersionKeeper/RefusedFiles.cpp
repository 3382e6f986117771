#include "VersionKeeper/RefusedFiles.h"

std::string RefusedFilesText(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    std::string text = "下列檔案未通過檢查,未予更新,仍使用已安裝的版本:";
    for (const std::string& name : names)
        text += "\n" + name;
    return text;
}
