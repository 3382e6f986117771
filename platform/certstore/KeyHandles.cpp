#include "certstore/KeyHandles.h"

#include "certstore/KeyBlob.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

struct ProviderEntry {
    std::unique_ptr<CKeyStore> store;
    std::string container;
};

struct KeyEntry {
    uint32_t provider = 0;
    // Set for a public key imported on its own.
    CKeyStore::PKey publicKey;
};

struct Registry {
    std::map<uint32_t, ProviderEntry> providers;
    std::map<uint32_t, KeyEntry> keys;
    uint32_t next = 0x1000;

    uint32_t NewHandle() { return next++; }
};

Registry& Handles() {
    static Registry registry;
    return registry;
}

ProviderEntry* FindProvider(uint32_t handle) {
    auto it = Handles().providers.find(handle);
    return it == Handles().providers.end() ? nullptr : &it->second;
}

KeyEntry* FindKey(uint32_t handle) {
    auto it = Handles().keys.find(handle);
    return it == Handles().keys.end() ? nullptr : &it->second;
}

CKeyStore::PKey DecodePublic(const std::string& spki) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(spki.data());
    return CKeyStore::PKey(spki.empty() ? nullptr : d2i_PUBKEY(nullptr, &bytes, static_cast<long>(spki.size())));
}

std::string Reversed(std::string bytes) {
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// The key's public half: its own for a public key imported alone, else its container's, which
// `holder` keeps alive.
EVP_PKEY* PublicKeyOf(const KeyEntry& entry, CKeyStore::PKey& holder) {
    if (entry.publicKey)
        return entry.publicKey.get();
    ProviderEntry* provider = FindProvider(entry.provider);
    holder = provider ? DecodePublic(provider->store->PublicKey(provider->container)) : nullptr;
    return holder.get();
}

uint32_t NewKeyHandle(uint32_t provider, CKeyStore::PKey publicKey = nullptr) {
    const uint32_t handle = Handles().NewHandle();
    Handles().keys[handle] = KeyEntry{provider, std::move(publicKey)};
    return handle;
}

} // namespace

uint32_t CKeyHandles::Acquire(const std::string& provider, const std::string& container, CKeyStore::PinCallback pin) {
    if (!CKeyStore::IsContainerName(container))
        return 0;
    std::unique_ptr<CKeyStore> store = CKeyStore::Open(provider, std::move(pin));
    if (!store)
        return 0;
    const uint32_t handle = Handles().NewHandle();
    Handles().providers[handle] = ProviderEntry{std::move(store), container};
    return handle;
}

uint32_t CKeyHandles::AcquireNew(const std::string& provider, const std::string& container) {
    const uint32_t handle = Acquire(provider, container);
    ProviderEntry* entry = FindProvider(handle);
    if (!entry)
        return 0;
    const std::vector<std::string> held = entry->store->Containers();
    if (std::find(held.begin(), held.end(), container) != held.end()) {
        Release(handle);
        return 0;
    }
    return handle;
}

uint32_t CKeyHandles::GenerateKey(uint32_t provider, int keySpec, int bits) {
    ProviderEntry* entry = FindProvider(provider);
    if (!entry || keySpec != kKeyExchange || bits <= 0 || !entry->store->Create(entry->container, bits))
        return 0;
    return NewKeyHandle(provider);
}

CKeyStore::PKey CKeyHandles::SigningKey(uint32_t provider, int keySpec) {
    ProviderEntry* entry = FindProvider(provider);
    if (!entry || keySpec != kKeyExchange)
        return nullptr;
    return entry->store->PrivateKey(entry->container);
}

bool CKeyHandles::ExportPublicKeyBlob(uint32_t key, std::string& blob) {
    KeyEntry* entry = FindKey(key);
    if (!entry)
        return false;
    CKeyStore::PKey container;
    EVP_PKEY* publicKey = PublicKeyOf(*entry, container);
    blob = keyblob::BuildPublicKeyBlob(publicKey, keyblob::kAlgKeyExchange);
    return !blob.empty();
}

void CKeyHandles::Release(uint32_t provider) {
    Handles().providers.erase(provider);
    std::erase_if(Handles().keys, [provider](const auto& item) { return item.second.provider == provider; });
}

uint32_t CKeyHandles::UserKey(uint32_t provider, int keySpec) {
    ProviderEntry* entry = FindProvider(provider);
    if (!entry || keySpec != kKeyExchange || entry->store->PublicKey(entry->container).empty())
        return 0;
    return NewKeyHandle(provider);
}

void CKeyHandles::DestroyKey(uint32_t key) { Handles().keys.erase(key); }

uint32_t CKeyHandles::Algorithm(uint32_t key) { return FindKey(key) ? keyblob::kAlgKeyExchange : 0; }

bool CKeyHandles::SignHash(uint32_t provider, int keySpec, const EVP_MD* md, const std::string& data,
                           std::string& signature) {
    ProviderEntry* entry = FindProvider(provider);
    if (!entry || keySpec != kKeyExchange)
        return false;
    CKeyStore::PKey key = entry->store->PrivateKey(entry->container);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t length = 0;
    bool ok = key && ctx && EVP_DigestSignInit(ctx, nullptr, md, nullptr, key.get()) == 1 &&
              EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    if (ok) {
        signature.assign(length, '\0');
        ok = EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
        signature.resize(length);
        // The platform gives signatures least significant byte first.
        std::reverse(signature.begin(), signature.end());
    }
    EVP_MD_CTX_free(ctx);
    return ok;
}

bool CKeyHandles::VerifySignature(uint32_t key, const EVP_MD* md, const std::string& data,
                                  const std::string& signature) {
    KeyEntry* entry = FindKey(key);
    if (!entry)
        return false;
    CKeyStore::PKey container;
    EVP_PKEY* publicKey = PublicKeyOf(*entry, container);
    const std::string bigEndian = Reversed(signature);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok = publicKey && ctx && EVP_DigestVerifyInit(ctx, nullptr, md, nullptr, publicKey) == 1 &&
                    EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(bigEndian.data()), bigEndian.size(),
                                     reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}

bool CKeyHandles::ExportPrivateKeyBlob(uint32_t key, std::string& blob) {
    KeyEntry* entry = FindKey(key);
    ProviderEntry* provider = entry && !entry->publicKey ? FindProvider(entry->provider) : nullptr;
    if (!provider || !provider->store->Exportable())
        return false;
    CKeyStore::PKey pair = provider->store->PrivateKey(provider->container);
    blob = keyblob::BuildPrivateKeyBlob(pair.get(), keyblob::kAlgKeyExchange);
    return !blob.empty();
}

bool CKeyHandles::ExportPublicKeyInfo(uint32_t provider, int keySpec, std::string& spki) {
    ProviderEntry* entry = FindProvider(provider);
    if (!entry || keySpec != kKeyExchange)
        return false;
    spki = entry->store->PublicKey(entry->container);
    return !spki.empty();
}

uint32_t CKeyHandles::ImportKeyBlob(uint32_t provider, const std::string& blob, uint32_t /*flags*/) {
    ProviderEntry* entry = FindProvider(provider);
    uint32_t algorithm = 0;
    CKeyStore::PKey key(entry ? keyblob::ParsePrivateKeyBlob(blob, &algorithm) : nullptr);
    // Soft keys are always exportable, so the export flag changes nothing.
    if (!key || algorithm != keyblob::kAlgKeyExchange || !entry->store->Import(entry->container, key.get()))
        return 0;
    return NewKeyHandle(provider);
}

uint32_t CKeyHandles::ImportPublicKeyInfo(uint32_t provider, const std::string& spki) {
    CKeyStore::PKey key = DecodePublic(spki);
    if (!FindProvider(provider) || !key)
        return 0;
    return NewKeyHandle(provider, std::move(key));
}

void CKeyHandles::ResetForTests() { Handles() = Registry{}; }
