#pragma once
// The gateway's rules for a new PFX password (the pfx.pwd.* settings) and the checks that the
// OK buttons of the certificate file dialogs make: pure functions of the fields, each giving the
// first failed check's message (UTF-8), or empty text when the dialog may end with OK.

#include <string>

namespace Vantor {

struct PwdRules {
    int minLength = 0; // 0: none
    int maxLength = 0; // 0: none
    bool digit = false;
    bool upper = false;
    bool lower = false;
    bool symbol = false; // anything that is not an ASCII letter or digit
};

// A new password is the user's own choice of at least this many characters, whatever the
// gateway's minimum, and of at most this many: the trading client's certificate box takes no
// more, whatever the gateway's maximum.
inline constexpr int kOwnPasswordFloor = 8;
inline constexpr int kOwnPasswordCeiling = 10;
// Said under the gateway's prompt in the dialogs that take a new password.
inline constexpr const char* kOwnPasswordNote = "憑證檔密碼由您自行設定, 8 至 10 碼"; // UTF-8

// Read afresh from the settings: the lengths as leading decimal numbers (0 or less: none), the
// flags on only for exactly "Y".
PwdRules ReadPwdRules();
// The setting pfx.pwd.prompt.
std::string GetPfxPwdPrompt();

// Lengths in UTF-16 units against the larger of the minimum and the floor and the smaller of the
// maximum and the ceiling, then the classes in the order digit, upper case, lower case, other,
// tested per character.
std::string CheckPasswordRules(const std::string& password, const PwdRules& rules);
// Dialog 138: the path trimmed of white space, the confirmation, then the rules.
std::string CheckSavePfxFields(const std::string& path, const std::string& password, const std::string& confirmation,
                               const PwdRules& rules);
// Dialog 141: the path as it is, the new password's confirmation, then the rules.
std::string CheckChgPfxPwdFields(const std::string& path, const std::string& newPassword,
                                 const std::string& confirmation, const PwdRules& rules);
// Dialog 139: only the path; any password is taken.
std::string CheckLoadPfxFields(const std::string& path);

// The file name of the current path in the chosen folder: one "/" between them.
std::string PathInFolder(const std::string& folder, const std::string& currentPath);

} // namespace Vantor
