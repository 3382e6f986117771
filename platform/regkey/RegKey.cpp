#include "RegKey.h"

#include "IniLines.h"

#include "ZelCommon/QtText.h"
#include "ZelCommon/UtilLib.h"

#include <QUrl>
#include <QUtf8StringView>

#include <cstdlib>
#include <filesystem>
#include <functional>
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
std::string ValueKey(const std::string& name) {
    std::string utf8 = CUtilLib::ANSItoUTF8(Lower(name));
    QByteArray encoded = QUrl::toPercentEncoding(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    // A leading "v" keeps the empty (default) value name a valid key.
    return CIniLines::EscapeKey("v" + encoded.toStdString());
}

constexpr const char* kString = "String";
constexpr const char* kDWord = "DWord";

// The value of a hex digit, or -1.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A value as it stands in the file, back to its bytes: quotes and backslash escapes as QSettings
// writes them, and a doubled leading "@".
std::string Unescape(const std::string& raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '"')
            continue;
        if (c != '\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        char e = raw[++i];
        switch (e) {
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        case 'x': {
            unsigned value = 0;
            while (i + 1 < raw.size() && HexValue(raw[i + 1]) >= 0)
                value = value * 16 + static_cast<unsigned>(HexValue(raw[++i]));
            out += static_cast<char>(value);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                unsigned value = static_cast<unsigned>(e - '0');
                while (i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '7')
                    value = value * 8 + static_cast<unsigned>(raw[++i] - '0');
                out += static_cast<char>(value);
            } else {
                out += e;  // \\, \", \', \?, \;, \, and \= stand for themselves
            }
        }
    }
    return out.rfind("@@", 0) == 0 ? out.substr(1) : out;
}

// Changes the key's file, never one that does not parse: writing it again would lose what it
// holds. Only the lines of the changed value are written anew.
bool Update(const std::string& file, const std::function<void(CIniLines&)>& change) {
    CIniLines lines;
    if (!lines.Load(file) || !lines.WellFormed())
        return false;
    change(lines);
    return lines.Save(file);
}

std::string Utf8(const std::string& engineText) { return zel::ToQString(engineText).toUtf8().toStdString(); }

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
        CIniLines lines;
        lines.Set("Key", "Path", CIniLines::EscapeValue(Utf8(keyPath)));
        if (!lines.Save(file))
            return false;
    }
    m_file = file;
    return true;
}

std::optional<std::string> CRegKey::Raw(const char* group, const std::string& name) const {
    CIniLines lines;
    if (m_file.empty() || !lines.Load(m_file))
        return std::nullopt;
    return lines.Value(group, ValueKey(name));
}

CRegKey::Type CRegKey::QueryType(const std::string& name) const {
    if (Raw(kString, name))
        return String;
    if (Raw(kDWord, name))
        return DWord;
    return None;
}

bool CRegKey::QueryString(const std::string& name, std::string& value) const {
    std::optional<std::string> raw = Raw(kString, name);
    if (!raw)
        return false;
    std::string bytes = Unescape(*raw);
    // Bytes that are not UTF-8 were written by someone else in another encoding: they are given
    // back as they stand.
    if (!QUtf8StringView(bytes).isValidUtf8())
        value = bytes;
    else
        value = zel::FromQString(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return true;
}

bool CRegKey::QueryDWord(const std::string& name, uint32_t& value) const {
    std::optional<std::string> raw = Raw(kDWord, name);
    if (!raw)
        return false;
    bool ok = false;
    uint32_t read = QString::fromStdString(Unescape(*raw)).toUInt(&ok);
    if (ok)
        value = read;
    return ok;
}

bool CRegKey::SetString(const std::string& name, const std::string& value) {
    if (m_file.empty())
        return false;
    std::string key = ValueKey(name);
    return Update(m_file, [&](CIniLines& lines) {
        lines.Remove(kDWord, key);
        lines.Set(kString, key, CIniLines::EscapeValue(Utf8(value)));
    });
}

bool CRegKey::SetDWord(const std::string& name, uint32_t value) {
    if (m_file.empty())
        return false;
    std::string key = ValueKey(name);
    return Update(m_file, [&](CIniLines& lines) {
        lines.Remove(kString, key);
        lines.Set(kDWord, key, std::to_string(value));
    });
}

bool CRegKey::DeleteValue(const std::string& name) {
    if (QueryType(name) == None)
        return false;
    std::string key = ValueKey(name);
    return Update(m_file, [&](CIniLines& lines) {
        lines.Remove(kString, key);
        lines.Remove(kDWord, key);
    });
}
