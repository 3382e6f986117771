#include "RegKey.h"

#include "ZelCommon/QtText.h"
#include "ZelCommon/UtilLib.h"

#include <QSettings>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return text;
}

std::string RegistryDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/zelta/registry";
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] == '/' ? home : "") + "/.config/zelta/registry";
}

// INI keys may not hold "/" or "\", which registry value names may: the stored key is the
// case-folded name, percent-encoded.
QString ValueKey(const char* group, const std::string& name) {
    std::string utf8 = CUtilLib::ANSItoUTF8(Lower(name));
    QByteArray encoded = QUrl::toPercentEncoding(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    // A leading "v" keeps the empty (default) value name a valid key.
    return QString::fromLatin1(group) + "/v" + QString::fromLatin1(encoded);
}

constexpr const char* kString = "String";
constexpr const char* kDWord = "DWord";

}  // namespace

std::string CRegKey::KeyFile(const std::string& keyPath) {
    std::string file = RegistryDir();
    size_t start = 0;
    while (start <= keyPath.size()) {
        size_t end = keyPath.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = keyPath.size();
        std::string part = keyPath.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos)
            return {};
        file += "/" + CUtilLib::ANSItoUTF8(Lower(part));
        start = end + 1;
    }
    return file + ".ini";
}

bool CRegKey::Open(const std::string& keyPath, bool create) {
    m_file.clear();
    std::string file = KeyFile(keyPath);
    if (file.empty())
        return false;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        if (!create)
            return false;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
        if (ec)
            return false;
        // Keys may hold what only this user should read.
        std::filesystem::permissions(RegistryDir(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
        QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
        settings.setValue("Key/Path", zel::ToQString(keyPath));
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    m_file = file;
    return true;
}

CRegKey::Type CRegKey::QueryType(const std::string& name) const {
    if (m_file.empty())
        return None;
    QSettings settings(QString::fromStdString(m_file), QSettings::IniFormat);
    if (settings.contains(ValueKey(kString, name)))
        return String;
    if (settings.contains(ValueKey(kDWord, name)))
        return DWord;
    return None;
}

bool CRegKey::QueryString(const std::string& name, std::string& value) const {
    if (QueryType(name) != String)
        return false;
    QSettings settings(QString::fromStdString(m_file), QSettings::IniFormat);
    value = zel::FromQString(settings.value(ValueKey(kString, name)).toString());
    return true;
}

bool CRegKey::QueryDWord(const std::string& name, uint32_t& value) const {
    if (QueryType(name) != DWord)
        return false;
    QSettings settings(QString::fromStdString(m_file), QSettings::IniFormat);
    bool ok = false;
    uint32_t read = settings.value(ValueKey(kDWord, name)).toString().toUInt(&ok);
    if (ok)
        value = read;
    return ok;
}

bool CRegKey::SetString(const std::string& name, const std::string& value) {
    if (m_file.empty())
        return false;
    QSettings settings(QString::fromStdString(m_file), QSettings::IniFormat);
    settings.remove(ValueKey(kDWord, name));
    settings.setValue(ValueKey(kString, name), zel::ToQString(value));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool CRegKey::SetDWord(const std::string& name, uint32_t value) {
    if (m_file.empty())
        return false;
    QSettings settings(QString::fromStdString(m_file), QSettings::IniFormat);
    settings.remove(ValueKey(kString, name));
    settings.setValue(ValueKey(kDWord, name), QString::number(value));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool CRegKey::DeleteValue(const std::string& name) {
    if (QueryType(name) == None)
        return false;
    QSettings settings(QString::fromStdString(m_file), QSettings::IniFormat);
    settings.remove(ValueKey(kString, name));
    settings.remove(ValueKey(kDWord, name));
    settings.sync();
    return settings.status() == QSettings::NoError;
}
