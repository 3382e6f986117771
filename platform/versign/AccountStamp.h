#pragma once
// The signature of a user's account file does not cover its bytes alone: a file signed for one
// user, or an older one, must not pass for another user's or the current one. The stamp that
// travels beside the file ("account.dat.gz.sig") reads
//     <user id> 0x01 <date: yyyyMMddHHmmss, UTC> 0x01 <signature file>
// where the signature file (see CVerSign) signs "<user id> 0x01 <date> 0x01 <SHA-256 of the
// file, 64 lower-case hexadecimal digits>".

#include "versign/VerSign.h"

#include <optional>
#include <string>
#include <string_view>

class ZEL_VERSIGN_API CAccountStamp {
public:
    static constexpr size_t kDateSize = 14;

    struct Fields {
        std::string userId, date, signature;
    };

    // The stamp of a user's account file made on the date; empty on failure.
    static std::string Make(const std::string& signingKey, const std::string& userId, const std::string& date,
                            std::string_view file);
    // The stamp's fields; none when it is malformed (no signature checked).
    static std::optional<Fields> Parse(std::string_view stamp);
    // True when the stamp verifies against the installation's pin, names userId and signs exactly
    // these bytes; its date is given back.
    static bool Verify(std::string_view file, std::string_view stamp, const std::string& userId,
                       std::string& date);
};
