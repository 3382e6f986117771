#pragma once
// The component's two digest services: a text's or a file's digest as upper-case hexadecimal.
// flags & 7 chooses the algorithm: 1 MD5, 3 SHA-256, 4 SHA-512, any other SHA-1.

#include <functional>
#include <string>
#include <string_view>

namespace digestflag {
constexpr int kMd5 = 1;
constexpr int kSha256 = 3;
constexpr int kSha512 = 4;
// The text's code page 950 bytes are digested instead of its UTF-16LE code units.
constexpr int kAnsi = 0x10;
} // namespace digestflag

// The file dialog of hashFile when no path is given: its title and filter, and the chooser the
// caller supplies (false: cancelled). The path it gives is engine text.
std::string ChooseFileTitle();
constexpr const char* kChooseFileFilter = "All Files (*.*)|*.*||";
using FileChooser = std::function<bool(std::string& path)>;

// error: 0, 5005 for an empty text, 5002 when the hexadecimal text cannot be made.
std::u16string hash(std::u16string_view text, int flags, int& error);
// error: 0, 5070 when the chooser is cancelled (or there is none), 5902 for a missing file,
// 1002 for a file that cannot be read whole or is empty, 5002 as above.
std::u16string hashFile(std::u16string_view fileName, int flags, int& error, const FileChooser& choose = {});
