#include "certstore/Pkcs11KeyStore.h"

#include <libp11.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>

namespace {

// The key objects of one kind on the token, with the given label first; null when none.
PKCS11_KEY* FindKey(PKCS11_TOKEN* token, const std::string& label, bool isPrivate) {
    PKCS11_KEY* keys = nullptr;
    unsigned int count = 0;
    const int result = isPrivate ? PKCS11_enumerate_keys(token, &keys, &count)
                                 : PKCS11_enumerate_public_keys(token, &keys, &count);
    if (result != 0)
        return nullptr;
    for (unsigned int i = 0; i < count; ++i)
        if (keys[i].label && label == keys[i].label)
            return &keys[i];
    return nullptr;
}

} // namespace

CPkcs11KeyStore::CPkcs11KeyStore(PinCallback pin) : m_pin(std::move(pin)) {}

CPkcs11KeyStore::~CPkcs11KeyStore() {
    if (m_slots)
        PKCS11_release_all_slots(m_ctx, m_slots, m_slotCount);
    if (m_loaded)
        PKCS11_CTX_unload(m_ctx);
    if (m_ctx)
        PKCS11_CTX_free(m_ctx);
}

bool CPkcs11KeyStore::Load(const std::string& module) {
    if (module.empty() || !(m_ctx = PKCS11_CTX_new()) || PKCS11_CTX_load(m_ctx, module.c_str()) != 0)
        return false;
    m_loaded = true;
    if (PKCS11_enumerate_slots(m_ctx, &m_slots, &m_slotCount) != 0) {
        m_slots = nullptr;
        return false;
    }
    for (unsigned int i = 0; i < m_slotCount && !m_slot; ++i)
        if (m_slots[i].token && m_slots[i].token->initialized)
            m_slot = &m_slots[i];
    return m_slot != nullptr;
}

bool CPkcs11KeyStore::Login() {
    int loggedIn = 0;
    if (!m_slot->token->loginRequired || (PKCS11_is_logged_in(m_slot, 0, &loggedIn) == 0 && loggedIn))
        return true;
    std::string pin;
    if (!m_pin || !m_pin(pin))
        return false;
    // Making key pairs needs a read-write session, and the login belongs to the session.
    const bool ok = PKCS11_open_session(m_slot, 1) == 0 && PKCS11_login(m_slot, 0, pin.c_str()) == 0;
    OPENSSL_cleanse(pin.data(), pin.size());
    return ok;
}

std::vector<std::string> CPkcs11KeyStore::Containers() {
    std::vector<std::string> names;
    PKCS11_KEY* keys = nullptr;
    unsigned int count = 0;
    if (PKCS11_enumerate_public_keys(m_slot->token, &keys, &count) != 0)
        return names;
    for (unsigned int i = 0; i < count; ++i)
        if (keys[i].label && IsContainerName(keys[i].label) &&
            std::find(names.begin(), names.end(), keys[i].label) == names.end())
            names.push_back(keys[i].label);
    return names;
}

bool CPkcs11KeyStore::Create(const std::string& container, int bits) {
    if (!IsContainerName(container) || !Login() || FindKey(m_slot->token, container, false))
        return false;
    std::string label = container;
    // The object id is the name's bytes, so the key pair's halves find each other.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return PKCS11_generate_key(m_slot->token, EVP_PKEY_RSA, static_cast<unsigned int>(bits), label.data(),
                               reinterpret_cast<unsigned char*>(label.data()), label.size()) == 0;
#pragma GCC diagnostic pop
}

std::string CPkcs11KeyStore::PublicKey(const std::string& container) {
    PKCS11_KEY* key = FindKey(m_slot->token, container, false);
    PKey pkey(key ? PKCS11_get_public_key(key) : nullptr);
    unsigned char* der = nullptr;
    const int length = pkey ? i2d_PUBKEY(pkey.get(), &der) : -1;
    if (length <= 0)
        return {};
    std::string spki(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return spki;
}

CKeyStore::PKey CPkcs11KeyStore::PrivateKey(const std::string& container) {
    if (!Login())
        return nullptr;
    PKCS11_KEY* key = FindKey(m_slot->token, container, true);
    return PKey(key ? PKCS11_get_private_key(key) : nullptr);
}

bool CPkcs11KeyStore::Delete(const std::string& container) {
    if (!IsContainerName(container) || !Login())
        return false;
    // Both halves go; the private one first, so that no usable key is left when the second fails.
    PKCS11_KEY* key = FindKey(m_slot->token, container, true);
    if (!key || PKCS11_remove_key(key) != 0)
        return false;
    PKCS11_KEY* pub = FindKey(m_slot->token, container, false);
    return !pub || PKCS11_remove_key(pub) == 0;
}
