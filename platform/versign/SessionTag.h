#pragma once
// The tag of a main-server session: the first 16 bytes of the SHA-256 of the session key, as 32
// lower-case hexadecimal digits. A signed order names the session it was signed in by this tag,
// which the client and the broker each work out from the key they both hold, so a signed body
// captured in one session is good in no other. The tag reveals nothing of the key.

#include "versign/VerSign.h"

#include <string>
#include <string_view>

class ZEL_VERSIGN_API CSessionTag {
public:
    static constexpr size_t kLength = 32;
    // Empty for an empty key (no session) or when hashing fails.
    static std::string Of(std::string_view sessionKey);
};
