#pragma once
// The "soft" provider: <store root>/keys/<container>.key, the key pair as PKCS#8 sealed with
// the user's secret.

#include "certstore/KeyStore.h"

class CSoftKeyStore : public CKeyStore {
public:
    std::string Provider() const override { return kSoft; }
    std::vector<std::string> Containers() override;
    bool Create(const std::string& container, int bits) override;
    std::string PublicKey(const std::string& container) override;
    PKey PrivateKey(const std::string& container) override;
    bool Delete(const std::string& container) override;
    bool Exportable() const override { return true; }
    bool Import(const std::string& container, evp_pkey_st* key) override;

private:
    std::string Folder() const;
};
