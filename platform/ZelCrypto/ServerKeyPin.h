#pragma once
// Authenticates the broker's public key: the key that a server sends is used only when the
// SHA-256 of its bytes is the fingerprint that the installation carries, in
// Config/ZelCrypto.ini, section [ServerKey], key Fingerprint (64 hexadecimal digits, ":" allowed
// between byte pairs). Without a valid fingerprint no server key is trusted.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class CServerKeyPin {
public:
    using Fingerprint = std::array<uint8_t, 32>;

    static std::string SettingFile();
    // The fingerprint in the setting; none when it is missing or malformed.
    static std::optional<Fingerprint> Configured();
    static std::optional<Fingerprint> Parse(const std::string& text);
    static Fingerprint Of(const uint8_t* key, size_t length);
    static bool IsTrusted(const uint8_t* key, size_t length);
};
