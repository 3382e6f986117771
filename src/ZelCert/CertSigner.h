#pragma once
// One signature of the certificate interface on our signing layer: the user's personal store
// ("MY", certificates bound to soft or token key containers) and the certificates kept on the
// configured PKCS#11 token. The selection takes the first certificate that may sign, matches
// the filter and has its key at hand, without asking for a PIN; signing asks the token's PIN
// once (one wrong PIN blocks the token for the process) and makes a CMS SignedData.

#include "certstore/CertStore.h"
#include "certstore/KeyStore.h"

#include <memory>
#include <string>

class CCertSigner {
public:
    explicit CCertSigner(CKeyStore::PinCallback pin);

    // Opens the personal store, the soft containers and, when a module is configured, its
    // token (a token that cannot be reached is left out). 0, else the code of the failure.
    int Open();
    // 0 when a certificate was selected; 5010 when none fits.
    int Select(const std::string& filter);
    // The DER of a CMS SignedData of the bytes by the selected certificate. 0; 5067 without a
    // selection, 3206 for a wrong PIN, 3204 for a blocked token, 5070 for a cancelled PIN,
    // 5060 when the key cannot be reached, 5061 when signing fails.
    int Sign(const std::string& data, std::string& der);

private:
    CKeyStore* StoreOf(const std::string& provider) const;
    bool KeyFits(const std::string& provider, const std::string& container, const std::string& certDer) const;

    CKeyStore::PinCallback m_pin;
    CCertStore m_personal;
    std::unique_ptr<CKeyStore> m_soft;
    std::unique_ptr<CKeyStore> m_token;
    std::string m_certDer;
    std::string m_provider;
    std::string m_container;
};
