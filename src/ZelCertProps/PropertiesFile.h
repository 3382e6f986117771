#pragma once
// The properties file "BrelmontCertApplet.Properties" in the user's home folder, shared with the
// certificate manager: per ID the lines <id>_PfxFileName=<path> and <id>_Password=<protected
// password>. Values are escaped ("\\", "\:", "\!", "\=", "\#", and "\uXXXX" for every character
// from U+0080), so what is written is ASCII; lines are read as UTF-8 when they are, else as code
// page 950. Keys match without regard to letter case, and a save replaces the line a read finds.
// Every other line is kept byte for byte. Texts in and out are engine text.

#include <string>
#include <string_view>

class CPropertiesFile {
public:
    static constexpr const char* kFileName = "BrelmontCertApplet.Properties";

    // 0, or 1201 (no file), 1202 (unreadable or empty), 5208 (the password does not decrypt:
    // the path stays, the password is empty). An entry without a password gives no path.
    static int ReadEntry(const std::string& file, const std::string& idno, std::string& path, std::string& password);
    // Replaces or appends the ID's two lines (an empty path or password leaves its line) and
    // writes the file whole (0600) through a temporary file. 0, or 1203 (unreadable or not
    // written), 5208 (the password cannot be protected; nothing is written).
    static int SaveEntry(const std::string& file, const std::string& idno, const std::string& path,
                         const std::string& password);

    // One line as engine text, its escapes undone in one pass.
    static std::string DecodeLine(std::string_view bytes);
    // A value as written: ASCII with escapes.
    static std::string EscapeValue(const std::string& value);
};
