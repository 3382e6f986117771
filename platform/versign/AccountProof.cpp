#include "versign/AccountProof.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace {
constexpr std::string_view kFolder = "acnt/";
constexpr std::string_view kSaltPrefix = "Zelta account file\x01";
} // namespace

std::string CAccountProof::UserOf(std::string_view requestKey) {
    if (requestKey.substr(0, kFolder.size()) != kFolder) return {};
    std::string_view rest = requestKey.substr(kFolder.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash == 0) return {};
    return std::string(rest.substr(0, slash));
}

std::string CAccountProof::DeriveKey(const std::string& userId, const std::string& password) {
    if (userId.empty() || password.empty()) return {};
    const std::string salt = std::string(kSaltPrefix) + userId;
    std::string key(kKeySize, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()), kIterations,
                          EVP_sha256(), int(key.size()), reinterpret_cast<unsigned char*>(key.data())) != 1)
        return {};
    return key;
}

std::string CAccountProof::NewChallenge() {
    std::string challenge(kChallengeSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(challenge.data()), int(challenge.size())) != 1) return {};
    return challenge;
}

std::string CAccountProof::Make(std::string_view key, std::string_view challenge, std::string_view requestKey,
                                std::string_view segment) {
    if (key.size() != kKeySize || challenge.size() != kChallengeSize) return {};
    std::string message(challenge);
    message += '\x01';
    message += requestKey;
    message += '\x01';
    message += segment;
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), int(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &length))
        return {};
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[mac[i] >> 4];
        hex += digits[mac[i] & 15];
    }
    return hex;
}

bool CAccountProof::Check(std::string_view key, std::string_view challenge, std::string_view requestKey,
                          std::string_view segment, std::string_view proof) {
    const std::string expected = Make(key, challenge, requestKey, segment);
    return !expected.empty() && proof.size() == expected.size() &&
           CRYPTO_memcmp(proof.data(), expected.data(), expected.size()) == 0;
}

void CAccountProof::Wipe(std::string& key) {
    OPENSSL_cleanse(key.data(), key.size());
    key.clear();
}
