#include "ZelCertProps/MobileKey.h"

#include <openssl/sha.h>

#include <algorithm>

bool IsMobilePackageTag(std::string_view tag) {
    return tag.size() == 4 && std::all_of(tag.begin(), tag.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::array<uint8_t, 24> MobilePackageKey(std::string_view password, std::string_view tag) {
    std::array<uint8_t, 24> key{};
    SHA1(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key.data());
    std::copy_n(tag.begin(), std::min<size_t>(tag.size(), key.size() - SHA_DIGEST_LENGTH),
                key.begin() + SHA_DIGEST_LENGTH);
    return key;
}
