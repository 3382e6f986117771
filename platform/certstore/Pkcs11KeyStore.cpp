#include "certstore/Pkcs11KeyStore.h"

#include <libp11.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <map>
#include <mutex>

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

// The PKCS#11 return values of a refused login, as libp11 reports them.
constexpr int kPinIncorrect = 0xA0; // CKR_PIN_INCORRECT
constexpr int kPinInvalid = 0xA1;   // CKR_PIN_INVALID
constexpr int kPinLenRange = 0xA2;  // CKR_PIN_LEN_RANGE
constexpr int kPinLocked = 0xA4;    // CKR_PIN_LOCKED

// Wrong PINs per token since the process started.
std::mutex g_wrongPinMutex;
std::map<std::string, int> g_wrongPins;

int WrongPins(const std::string& token) {
    std::lock_guard lock(g_wrongPinMutex);
    const auto found = g_wrongPins.find(token);
    return found == g_wrongPins.end() ? 0 : found->second;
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

std::string CPkcs11KeyStore::TokenKey() const {
    const PKCS11_TOKEN* token = m_slot->token;
    auto text = [](const char* value) { return std::string(value ? value : ""); };
    return text(token->manufacturer) + "/" + text(token->serialnr) + "/" + text(token->label);
}

bool CPkcs11KeyStore::Login() {
    int loggedIn = 0;
    if (!m_slot->token->loginRequired || (PKCS11_is_logged_in(m_slot, 0, &loggedIn) == 0 && loggedIn)) {
        m_login = LoginResult::Ok;
        return true;
    }
    const std::string token = TokenKey();
    if (m_slot->token->userPinLocked || (m_wrongPinLimit > 0 && WrongPins(token) >= m_wrongPinLimit)) {
        m_login = LoginResult::Locked;
        return false;
    }
    std::string pin;
    if (!m_pin || !m_pin(pin)) {
        OPENSSL_cleanse(pin.data(), pin.size());
        m_login = LoginResult::Cancelled;
        return false;
    }
    ERR_clear_error();
    // Making key pairs needs a read-write session, and the login belongs to the session.
    const bool ok = PKCS11_open_session(m_slot, 1) == 0 && PKCS11_login(m_slot, 0, pin.c_str()) == 0;
    OPENSSL_cleanse(pin.data(), pin.size());
    const unsigned long error = ERR_peek_last_error();
    const int reason = ERR_GET_LIB(error) == ERR_get_CKR_code() ? ERR_GET_REASON(error) : 0;
    std::lock_guard lock(g_wrongPinMutex);
    if (ok) {
        g_wrongPins.erase(token);
        m_login = LoginResult::Ok;
    } else if (reason == kPinIncorrect || reason == kPinInvalid || reason == kPinLenRange) {
        ++g_wrongPins[token];
        m_login = LoginResult::WrongPin;
    } else {
        m_login = reason == kPinLocked ? LoginResult::Locked : LoginResult::Failed;
    }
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

std::vector<CKeyStore::StoredCert> CPkcs11KeyStore::Certificates() {
    std::vector<StoredCert> found;
    PKCS11_CERT* certs = nullptr;
    PKCS11_KEY* keys = nullptr;
    unsigned int certCount = 0, keyCount = 0;
    if (PKCS11_enumerate_certs(m_slot->token, &certs, &certCount) != 0 ||
        PKCS11_enumerate_public_keys(m_slot->token, &keys, &keyCount) != 0)
        return found;
    // A certificate belongs to the key pair whose public half is its key: ids and labels of
    // objects that other tools wrote need not agree.
    for (unsigned int i = 0; i < certCount; ++i) {
        EVP_PKEY* certKey = certs[i].x509 ? X509_get0_pubkey(certs[i].x509) : nullptr;
        for (unsigned int k = 0; certKey && k < keyCount; ++k) {
            if (!keys[k].label || !IsContainerName(keys[k].label))
                continue;
            PKey pub(PKCS11_get_public_key(&keys[k]));
            if (!pub || EVP_PKEY_eq(pub.get(), certKey) != 1)
                continue;
            unsigned char* der = nullptr;
            const int length = i2d_X509(certs[i].x509, &der);
            if (length > 0)
                found.push_back({std::string(reinterpret_cast<const char*>(der), static_cast<size_t>(length)),
                                 keys[k].label});
            OPENSSL_free(der);
            break;
        }
    }
    return found;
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
