#include "ZelCommon/files/Profile.h"

#include "ZelCommon/files/RegularFile.h"
#include "ZelCommon/files/ZelPath.h"

#include <cstdlib>
#include <strings.h>

namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> CProfile::GetSection(const std::string& file,
                                                                      const std::string& section) {
    std::vector<std::pair<std::string, std::string>> entries;
    CRegularFileStream in(CZelPath::Resolve(file).string());
    std::string line;
    bool inSection = false;
    bool first = true;
    while (std::getline(in, line)) {
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        first = false;
        line = Trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            inSection = close != std::string::npos && strcasecmp(line.substr(1, close - 1).c_str(), section.c_str()) == 0;
            continue;
        }
        if (!inSection)
            continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string value = Trim(line.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        entries.emplace_back(Trim(line.substr(0, eq)), value);
    }
    return entries;
}

std::string CProfile::GetString(const std::string& file, const std::string& section, const std::string& key,
                                const std::string& defaultValue) {
    for (const auto& [k, v] : GetSection(file, section))
        if (strcasecmp(k.c_str(), key.c_str()) == 0)
            return v;
    return defaultValue;
}

int CProfile::GetInt(const std::string& file, const std::string& section, const std::string& key, int defaultValue) {
    std::string value = GetString(file, section, key, std::to_string(defaultValue));
    return std::atoi(value.c_str());
}
