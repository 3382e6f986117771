#pragma once
// Key containers, in place of the platform's cryptographic providers. Two providers:
// "soft" keeps each container as an encrypted PKCS#8 file sealed with the per-user secret
// (never a private key in the clear on disk); "pkcs11" keeps key pairs on a token of the
// PKCS#11 module named by [Pkcs11] Module of Config/Vantor.ini, and its keys never leave the
// token. A container holds one RSA key pair and is named by its caller (an upper-case UUID).

#include "certstore/CertStoreApi.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct evp_pkey_st;

class ZEL_CERTSTORE_API CKeyStore {
public:
    static constexpr const char* kSoft = "soft";
    static constexpr const char* kPkcs11 = "pkcs11";

    // Asks the user for the token's PIN; false when cancelled.
    using PinCallback = std::function<bool(std::string& pin)>;
    struct PKeyFree {
        void operator()(evp_pkey_st* key) const;
    };
    using PKey = std::unique_ptr<evp_pkey_st, PKeyFree>;

    // The installed providers: "soft", and "pkcs11" when a module is configured and present.
    static std::vector<std::string> Providers();
    // The module path of the setting; empty when none.
    static std::string Pkcs11Module();
    // Null for an unknown provider or a token that cannot be reached.
    static std::unique_ptr<CKeyStore> Open(const std::string& provider, PinCallback pin = {});

    virtual ~CKeyStore() = default;
    virtual std::string Provider() const = 0;
    virtual std::vector<std::string> Containers() = 0;
    // A new container with a new key pair of the given size; false when the name is taken or
    // not a plain name, or the key cannot be made (a refused PIN included).
    virtual bool Create(const std::string& container, int bits) = 0;
    // The container's public key as DER SubjectPublicKeyInfo; empty when there is no such
    // container.
    virtual std::string PublicKey(const std::string& container) = 0;
    // The container's private key for signing; valid while this object lives. Null when the
    // container is missing or the key cannot be reached.
    virtual PKey PrivateKey(const std::string& container) = 0;
    // Removes the container and its key pair; false when it is missing or cannot be removed.
    virtual bool Delete(const std::string& container) = 0;
    // Whether the provider hands out its private keys: soft keys are always exportable, token
    // keys never.
    virtual bool Exportable() const = 0;
    // Puts an RSA key pair into the container, replacing the pair it held (created when
    // missing); false when the provider does not take outside keys or the write fails.
    virtual bool Import(const std::string& container, evp_pkey_st* key) = 0;

    // How the last login to a token went; soft containers need none.
    enum class LoginResult { None, Ok, Cancelled, WrongPin, Locked, Failed };
    virtual LoginResult LastLogin() const { return LoginResult::None; }
    // A token refuses further logins, as locked, once this many wrong PINs were given to it in
    // this process (counted per token, forgotten after a good PIN); 0 sets no limit. A real
    // card locks itself after a few wrong PINs, so a caller that must never lock it sets 1.
    virtual void SetWrongPinLimit(int) {}
    // A certificate kept beside the keys (on a token), with the container of its key pair.
    struct StoredCert {
        std::string der;
        std::string container;
    };
    // The certificates whose key pair the provider holds; none for soft containers, whose
    // certificates live in the certificate store.
    virtual std::vector<StoredCert> Certificates() { return {}; }

    // Letters, digits, "-", "_", "{" and "}": a container name never names a path.
    static bool IsContainerName(const std::string& name);
};
