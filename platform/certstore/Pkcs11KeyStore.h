#pragma once
// The "pkcs11" provider through libp11: the first slot that holds an initialised token (slot
// numbers are the module's and need not start at 0); containers are the labels of its RSA
// key pairs. Logging in asks for the PIN through the callback, once per object; wrong PINs are
// counted per token for the whole process.

#include "certstore/KeyStore.h"

struct PKCS11_ctx_st;
struct PKCS11_slot_st;

class CPkcs11KeyStore : public CKeyStore {
public:
    CPkcs11KeyStore(PinCallback pin);
    ~CPkcs11KeyStore() override;
    // False when the module does not load or has no initialised token.
    bool Load(const std::string& module);

    std::string Provider() const override { return kPkcs11; }
    std::vector<std::string> Containers() override;
    bool Create(const std::string& container, int bits) override;
    std::string PublicKey(const std::string& container) override;
    PKey PrivateKey(const std::string& container) override;
    bool Delete(const std::string& container) override;
    bool Exportable() const override { return false; }
    // Keys are made on the token; outside keys are not taken.
    bool Import(const std::string&, evp_pkey_st*) override { return false; }
    LoginResult LastLogin() const override { return m_login; }
    void SetWrongPinLimit(int limit) override { m_wrongPinLimit = limit; }
    std::vector<StoredCert> Certificates() override;

private:
    bool Login();
    // Names the token for the count of wrong PINs.
    std::string TokenKey() const;

    PinCallback m_pin;
    PKCS11_ctx_st* m_ctx = nullptr;
    PKCS11_slot_st* m_slots = nullptr;
    unsigned int m_slotCount = 0;
    PKCS11_slot_st* m_slot = nullptr;
    bool m_loaded = false;
    LoginResult m_login = LoginResult::None;
    int m_wrongPinLimit = 0;
};
