#include "PasswordCipher.h"

#include "ZelCommon/UtilLib.h"

#include <openssl/crypto.h>

namespace Vantor {
namespace {

// The password's code page 950 bytes; false when a character has none (the conversion would
// put "?" in its place and protect another password).
bool ToCp950(const std::string& utf8, std::string& big5) {
    big5 = CUtilLib::UTF8toANSI(utf8);
    if (CUtilLib::ANSItoUTF8(big5) == utf8) return true;
    OPENSSL_cleanse(big5.data(), big5.size());
    big5.clear();
    return false;
}

} // namespace

std::string ProtectPassword(const std::string& password) {
    std::string big5, sealed;
    if (password.empty() || !ToCp950(password, big5)) return {};
    ::ProtectPassword(big5, sealed);
    OPENSSL_cleanse(big5.data(), big5.size());
    return sealed;
}

std::string RecoverPassword(const std::string& protectedText) {
    std::string big5;
    if (protectedText.empty() || ::UnprotectPassword(protectedText, big5) != 0) return {};
    std::string password = CUtilLib::ANSItoUTF8(big5);
    OPENSSL_cleanse(big5.data(), big5.size());
    return password;
}

} // namespace Vantor
