#pragma once
// Registry keys of the current user, one INI file per key under the user's config folder
// ($XDG_CONFIG_HOME/zelta/registry, or ~/.config/...): the key "Software\Zelta Works\Main"
// is the file software/zelta works/main.ini. Key and value names match without regard to case,
// as registry names do. Names and texts are engine text (Big5); the files hold UTF-8 in the
// form QSettings writes. A change rewrites only its own line, and never a file that does not
// parse; a value whose bytes are not UTF-8 is read as the bytes it holds.

#include "regkey/RegKeyApi.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ZEL_REGKEY_API CRegKey {
public:
    enum Type { None, String, DWord, Binary };

    // Opens the key, creating it when asked. False for a path that is empty, has an empty, "."
    // or ".." part or a NUL, for a key that does not exist (without create), or when it cannot
    // be made. A key that only holds subkeys exists too.
    bool Open(const std::string& keyPath, bool create = false);
    bool IsOpen() const { return !m_file.empty(); }

    Type QueryType(const std::string& name) const;
    // False when the value is missing or of the other type.
    bool QueryString(const std::string& name, std::string& value) const;
    bool QueryDWord(const std::string& name, uint32_t& value) const;
    // Bytes, kept in the file as hexadecimal digits.
    bool QueryBinary(const std::string& name, std::string& bytes) const;
    // A value keeps one type: setting it with the other type replaces it.
    bool SetString(const std::string& name, const std::string& value);
    bool SetDWord(const std::string& name, uint32_t value);
    bool SetBinary(const std::string& name, const std::string& bytes);
    bool DeleteValue(const std::string& name);
    // The names of the key's direct subkeys as they were created, sorted by name.
    std::vector<std::string> SubKeys() const;

    // The INI file of a key path; empty for a path that Open refuses.
    static std::string KeyFile(const std::string& keyPath);

private:
    // The value as it stands in the file.
    std::optional<std::string> Raw(const char* group, const std::string& name) const;

    std::string m_file;
    // The path the key was opened by (UTF-8).
    std::string m_keyPath;
};
