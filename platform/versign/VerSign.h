#pragma once
// Signed files of the broker: a file travels with a detached signature file of 100 bytes, the
// magic "ZSG1", the signer's 32-byte Ed25519 public key and the 64-byte signature of the file's
// exact bytes. A signature counts only when the SHA-256 of the public key in it is the
// fingerprint the installation pins (Config/ZelCrypto.ini, [VersionKey] Fingerprint: 64
// hexadecimal digits, ":" allowed between byte pairs). Every check fails closed: no pinned
// fingerprint, a malformed signature file or another key all verify as false.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#if defined(ZEL_VERSIGN_BUILD)
#define ZEL_VERSIGN_API __attribute__((visibility("default")))
#else
#define ZEL_VERSIGN_API
#endif

class ZEL_VERSIGN_API CVerSign {
public:
    using Fingerprint = std::array<uint8_t, 32>;
    static constexpr size_t kPublicKeySize = 32;
    static constexpr size_t kSignatureSize = 64;
    static constexpr std::string_view kMagic = "ZSG1";
    static constexpr size_t kFileSize = 4 + kPublicKeySize + kSignatureSize;

    // A new signing key, as DER PKCS#8; false when the cipher library fails.
    static bool GenerateKey(std::string& privateKey);
    // The raw 32-byte public key of a DER private key; empty when it is not an Ed25519 key.
    static std::string PublicKeyOf(const std::string& privateKey);
    static Fingerprint FingerprintOf(std::string_view publicKey);
    // 64 lower-case hexadecimal digits.
    static std::string FingerprintText(const Fingerprint& fingerprint);
    static std::optional<Fingerprint> ParseFingerprint(const std::string& text);

    // The signature file of the bytes; empty on failure.
    static std::string Sign(const std::string& privateKey, std::string_view data);
    // True only when the signature file is well formed, its key has the pinned fingerprint and
    // its signature is the one of exactly these bytes.
    static bool Verify(std::string_view data, std::string_view signatureFile, const Fingerprint& pinned);

    // The installation's pinned fingerprint; none when it is missing or malformed.
    static std::string SettingFile();
    static std::optional<Fingerprint> Configured();
    // Verify against the installation's pin; false without one.
    static bool VerifyPinned(std::string_view data, std::string_view signatureFile);
    // The same for a file and its signature file ("<file>.sig" when sigPath is empty).
    static bool VerifyFile(const std::string& path, const std::string& sigPath = {});
};
