#pragma once
// Protecting a byte string for the current user, in place of the per-user data protection of
// the platform: AES-256-GCM under a random key that lives in the user's config folder
// ($XDG_CONFIG_HOME/zelta/user.key, or ~/.config/...), readable by the user only and never in
// the installation tree. A blob is "ZUS1", a 12-byte nonce, the cipher text and a 16-byte tag.

#include "usersecret/UserSecretApi.h"

#include <string>
#include <string_view>

class ZEL_USERSECRET_API CUserSecret {
public:
    // False when the key cannot be made or read.
    static bool Protect(std::string_view plain, std::string& blob);
    // False when the blob is not one, was made under another key, or was changed; plain is then
    // emptied. True with an empty plain is an empty secret.
    static bool Unprotect(std::string_view blob, std::string& plain);
    // The key file.
    static std::string KeyPath();
    // Forgets the loaded key (tests change XDG_CONFIG_HOME).
    static void Reset();
};
