#pragma once
// An INI file as the bytes of its lines. A value is changed by replacing or adding its one line,
// so every other line stays byte for byte as it was, values in any encoding included. Keys and
// values are handled in the escaped form in which they stand in the file.

#include <optional>
#include <string>
#include <vector>

class CIniLines {
public:
    // A missing file reads as empty; false when the file cannot be read.
    bool Load(const std::string& path);
    // Whether every line is blank, a ";" comment, a group or a key with a value whose quotes pair
    // up: a file that is not must not be written again, or what it holds would be lost.
    bool WellFormed() const;
    // Writes through a temporary file renamed over the old one.
    bool Save(const std::string& path) const;

    std::optional<std::string> Value(const std::string& group, const std::string& key) const;
    void Set(const std::string& group, const std::string& key, const std::string& value);
    // False when there was no such key.
    bool Remove(const std::string& group, const std::string& key);

    // A key as QSettings writes it: letters, digits, "_", "-" and "." as they are, any other byte
    // as "%" and two hex digits.
    static std::string EscapeKey(const std::string& key);
    // A text value (UTF-8) as QSettings writes it, so that QSettings reads it back the same.
    static std::string EscapeValue(const std::string& utf8);

private:
    // The indexes of the key's lines in the group, and the line after the group's last key.
    std::vector<size_t> Find(const std::string& group, const std::string& key, size_t* groupEnd) const;

    std::vector<std::string> m_lines;
};
