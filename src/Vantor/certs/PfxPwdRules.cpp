#include "PfxPwdRules.h"

#include "../gateway/GatewaySettings.h"
#include "../gateway/HalgateApi.h"

#include <QString>

#include <algorithm>

namespace Vantor {
namespace {

bool Flag(const char* name) {
    return GetSetting(name) == "Y";
}

int Bound(const char* name) {
    return std::max(0, LeadingInt(GetSetting(name)));
}

// Each character in one class: a Chinese character is "other", never a letter, whatever bytes
// a code page would give it.
bool Has(const QString& text, bool (*inClass)(QChar)) {
    return std::any_of(text.begin(), text.end(), inClass);
}
bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool IsUpper(QChar c) {
    return c >= u'A' && c <= u'Z';
}
bool IsLower(QChar c) {
    return c >= u'a' && c <= u'z';
}
bool IsOther(QChar c) {
    return !IsDigit(c) && !IsUpper(c) && !IsLower(c);
}

} // namespace

PwdRules ReadPwdRules() {
    PwdRules rules;
    rules.minLength = Bound("pfx.pwd.minLen");
    rules.maxLength = Bound("pfx.pwd.maxLen");
    rules.digit = Flag("pfx.pwd.digit");
    rules.upper = Flag("pfx.pwd.UCAlph");
    rules.lower = Flag("pfx.pwd.LCAlph");
    rules.symbol = Flag("pfx.pwd.punctuation");
    return rules;
}

std::string GetPfxPwdPrompt() {
    return GetSetting("pfx.pwd.prompt");
}

std::string CheckPasswordRules(const std::string& password, const PwdRules& rules) {
    QString text = QString::fromStdString(password);
    std::string message;
    if (text.size() < std::max(rules.minLength, kOwnPasswordFloor))
        message = "密碼長度不足\n"; // UTF-8
    else if (text.size() >
             (rules.maxLength > 0 ? std::min(rules.maxLength, kOwnPasswordCeiling) : kOwnPasswordCeiling))
        message = "密碼長度超過限制\n"; // UTF-8
    else if (rules.digit && !Has(text, IsDigit))
        message = "憑證檔密碼必需包含數字\n"; // UTF-8
    else if (rules.upper && !Has(text, IsUpper))
        message = "憑證檔密碼必需包含大寫英文字母\n"; // UTF-8
    else if (rules.lower && !Has(text, IsLower))
        message = "憑證檔密碼必需包含小寫英文字母\n"; // UTF-8
    else if (rules.symbol && !Has(text, IsOther))
        message = "憑證檔密碼必需包含特殊符號\n"; // UTF-8
    text.fill(u'\0');
    return message;
}

std::string CheckSavePfxFields(const std::string& path, const std::string& password, const std::string& confirmation,
                               const PwdRules& rules) {
    if (QString::fromStdString(path).trimmed().isEmpty())
        return "憑證儲存路徑未指定\n"; // UTF-8
    if (password != confirmation)
        return "密碼與密碼確認欄位值不同\n"; // UTF-8
    return CheckPasswordRules(password, rules);
}

std::string CheckChgPfxPwdFields(const std::string& path, const std::string& newPassword,
                                 const std::string& confirmation, const PwdRules& rules) {
    if (path.empty())
        return "憑證檔路徑未指定"; // UTF-8
    if (newPassword != confirmation)
        return "新密碼與新密碼確認值不相同"; // UTF-8
    return CheckPasswordRules(newPassword, rules);
}

std::string CheckLoadPfxFields(const std::string& path) {
    return path.empty() ? "憑證檔儲存路徑未指定" : ""; // UTF-8
}

std::string PathInFolder(const std::string& folder, const std::string& currentPath) {
    const size_t slash = currentPath.rfind('/');
    const std::string name = slash == std::string::npos ? currentPath : currentPath.substr(slash + 1);
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

} // namespace Vantor
