#include "versign/AccountStamp.h"

#include <openssl/evp.h>

#include <algorithm>

namespace {

std::string Sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

bool IsDate(std::string_view date) {
    return date.size() == CAccountStamp::kDateSize &&
           std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Message(const std::string& userId, const std::string& date, std::string_view file) {
    const std::string digest = Sha256Hex(file);
    return digest.empty() ? std::string() : userId + '\x01' + date + '\x01' + digest;
}

} // namespace

std::string CAccountStamp::Make(const std::string& signingKey, const std::string& userId,
                                const std::string& date, std::string_view file) {
    if (userId.empty() || userId.find('\x01') != std::string::npos || !IsDate(date)) return {};
    const std::string message = Message(userId, date, file);
    const std::string signature = message.empty() ? std::string() : CVerSign::Sign(signingKey, message);
    return signature.empty() ? std::string() : userId + '\x01' + date + '\x01' + signature;
}

std::optional<CAccountStamp::Fields> CAccountStamp::Parse(std::string_view stamp) {
    const size_t first = stamp.find('\x01');
    if (first == std::string_view::npos || first == 0) return std::nullopt;
    const std::string_view date = stamp.substr(first + 1, kDateSize);
    const size_t signatureAt = first + 1 + kDateSize + 1;
    if (!IsDate(date) || stamp.size() != signatureAt + CVerSign::kFileSize ||
        stamp[signatureAt - 1] != '\x01')
        return std::nullopt;
    return Fields{std::string(stamp.substr(0, first)), std::string(date),
                  std::string(stamp.substr(signatureAt))};
}

bool CAccountStamp::Verify(std::string_view file, std::string_view stamp, const std::string& userId,
                           std::string& date) {
    const std::optional<Fields> fields = Parse(stamp);
    if (!fields || fields->userId != userId) return false;
    const std::string message = Message(fields->userId, fields->date, file);
    if (message.empty() || !CVerSign::VerifyPinned(message, fields->signature)) return false;
    date = fields->date;
    return true;
}
