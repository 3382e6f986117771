#include "certstore/SoftKeyStore.h"

#include "certstore/StoreFolder.h"

#include "usersecret/UserSecret.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <filesystem>

namespace {

constexpr std::string_view kSuffix = ".key";

struct P8Free {
    void operator()(PKCS8_PRIV_KEY_INFO* p8) const { PKCS8_PRIV_KEY_INFO_free(p8); }
};

// The sealed PKCS#8 of the container; empty when it is missing or does not unseal.
std::string Unseal(const std::string& path) {
    std::string blob, der;
    if (!storefolder::ReadFile(path, blob) || !CUserSecret::Unprotect(blob, der))
        return {};
    return der;
}

// Writes the key as PKCS#8 sealed with the user's secret.
bool SealKey(const std::string& path, EVP_PKEY* key) {
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, P8Free> p8(key ? EVP_PKEY2PKCS8(key) : nullptr);
    unsigned char* der = nullptr;
    const int length = p8 ? i2d_PKCS8_PRIV_KEY_INFO(p8.get(), &der) : -1;
    if (length <= 0)
        return false;
    std::string plain(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
    OPENSSL_clear_free(der, static_cast<size_t>(length));
    std::string blob;
    const bool sealed = CUserSecret::Protect(plain, blob);
    OPENSSL_cleanse(plain.data(), plain.size());
    return sealed && storefolder::WriteFile(path, blob);
}

} // namespace

std::string CSoftKeyStore::Folder() const {
    const std::string root = storefolder::Root();
    if (root.empty() || !storefolder::MakePrivate(root + "/keys"))
        return {};
    return root + "/keys";
}

std::vector<std::string> CSoftKeyStore::Containers() {
    std::vector<std::string> names;
    const std::string folder = Folder();
    std::error_code error;
    if (folder.empty())
        return names;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        std::string name = item.path().filename().string();
        if (name.size() > kSuffix.size() && name.ends_with(kSuffix)) {
            name.resize(name.size() - kSuffix.size());
            if (IsContainerName(name))
                names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}


bool CSoftKeyStore::Create(const std::string& container, int bits) {
    const std::string folder = Folder();
    if (folder.empty() || !IsContainerName(container))
        return false;
    const std::string path = folder + "/" + container + std::string(kSuffix);
    storefolder::CLock lock(folder);
    std::error_code error;
    if (std::filesystem::exists(path, error))
        return false;
    PKey key(EVP_RSA_gen(static_cast<unsigned int>(bits)));
    return SealKey(path, key.get());
}

bool CSoftKeyStore::Import(const std::string& container, EVP_PKEY* key) {
    const std::string folder = Folder();
    if (folder.empty() || !IsContainerName(container) || !key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
        return false;
    storefolder::CLock lock(folder);
    return SealKey(folder + "/" + container + std::string(kSuffix), key);
}

CKeyStore::PKey CSoftKeyStore::PrivateKey(const std::string& container) {
    if (!IsContainerName(container))
        return nullptr;
    const std::string folder = Folder();
    std::string der = folder.empty() ? std::string() : Unseal(folder + "/" + container + std::string(kSuffix));
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, P8Free> p8(
        der.empty() ? nullptr : d2i_PKCS8_PRIV_KEY_INFO(nullptr, &bytes, static_cast<long>(der.size())));
    OPENSSL_cleanse(der.data(), der.size());
    return PKey(p8 ? EVP_PKCS82PKEY(p8.get()) : nullptr);
}

std::string CSoftKeyStore::PublicKey(const std::string& container) {
    PKey key = PrivateKey(container);
    unsigned char* der = nullptr;
    const int length = key ? i2d_PUBKEY(key.get(), &der) : -1;
    if (length <= 0)
        return {};
    std::string spki(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return spki;
}

bool CSoftKeyStore::Delete(const std::string& container) {
    const std::string folder = Folder();
    if (folder.empty() || !IsContainerName(container))
        return false;
    storefolder::CLock lock(folder);
    std::error_code error;
    return std::filesystem::remove(folder + "/" + container + std::string(kSuffix), error);
}
