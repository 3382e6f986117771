#pragma once
// A user's account file ("acnt/<user id>/...") is private: the file server hands it only to a
// request that proves it comes from that user. The proof is the HMAC-SHA256 of the connection's
// current challenge, the request's key and segment under a key derived from the user's password
// with PBKDF2-HMAC-SHA256, salted with the user id so that the client can derive it from the
// password just typed and the broker can keep it beside its password hashes. A request for an
// account file reads "key 0x01 segment 0x01 proof 0x01"; other files carry no proof.
// The file server draws a random challenge for each connection and sends it in the user-id field
// of every reply header; each account-file request uses the challenge up and the reply carries
// the next one, so that a proof seen once opens nothing again, on this connection or another.

#include "versign/VerSign.h"

#include <cstdint>
#include <string>
#include <string_view>

class ZEL_VERSIGN_API CAccountProof {
public:
    static constexpr int kIterations = 60000;
    static constexpr size_t kKeySize = 32;
    // The file server's error code for an account file asked for without the right proof.
    static constexpr uint32_t kRefusedCode = 90007;
    // The challenge's raw bytes: the size of the reply header's user-id field.
    static constexpr size_t kChallengeSize = 12;

    // The user id an "acnt/<id>/<file>" key names; empty for every other key.
    static std::string UserOf(std::string_view requestKey);
    // The raw 32-byte key; empty when the id or the password is empty or hashing fails.
    static std::string DeriveKey(const std::string& userId, const std::string& password);
    // A new random challenge; empty when the random source fails.
    static std::string NewChallenge();
    // 64 lower-case hexadecimal digits; empty without a key or a challenge of the right size.
    static std::string Make(std::string_view key, std::string_view challenge, std::string_view requestKey,
                            std::string_view segment);
    // Compares in constant time; false without a key or a challenge.
    static bool Check(std::string_view key, std::string_view challenge, std::string_view requestKey,
                      std::string_view segment, std::string_view proof);
    // Overwrites the bytes of a key, then empties it.
    static void Wipe(std::string& key);
};
