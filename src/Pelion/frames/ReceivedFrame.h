#pragma once
// A server frame made plain: the body opened with the session key when the header says it is
// encrypted (bound to the header's fields and taken only after the bodies taken before it, so a
// sealed body moved under another header or sent again does not open), then decompressed when it
// says compressed, each result checked against the length the header announces (decrypted length
// at offset 32, uncompressed length at offset 4).

#include <cstddef>
#include <cstdint>
#include <string>

class IZelCmpr;
class IZelCrypto;

struct ReceivedFrame {
    enum Outcome { Plain, DecryptionError, DecompressionError };

    // Fills plain with the header as received and the plain body. A frame shorter than a header
    // counts as one that does not decrypt.
    static Outcome Decode(const uint8_t* frame, size_t length, IZelCrypto* crypto, const uint8_t* sessionKey,
                          IZelCmpr* codec, std::string& plain);
    // The log line of a failure.
    static std::string ErrorText(Outcome outcome, uint32_t trNumber);
};
