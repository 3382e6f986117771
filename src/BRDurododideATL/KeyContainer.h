#pragma once
// Key pairs in new key containers with their PKCS#10 requests, and the installation of the
// certificate an authority issues for one: bound to its container and added to the user's
// "MY" store, the authority's certificates to "CA" and (with the user's consent) "ROOT".
// Providers are the certificate store's: "soft" and, with a configured module, "pkcs11".

#include "certstore/CertStore.h"
#include "certstore/KeyStore.h"

#include <string>
#include <vector>

class CKeyContainer {
public:
    static constexpr int kKeyExchange = 1;  // AT_KEYEXCHANGE
    static constexpr int kSignature = 2;    // AT_SIGNATURE

    CKeyContainer();

    int GetErrorCode() const { return m_errorCode; }
    // The platform's (OpenSSL's) error of the last failure.
    int GetCapiError() const { return m_capiError; }

    // A negative index counts as 0; an index past the list gives "".
    std::string GetProviderName(int index) const;
    // 0; 5005 for an empty name, 5046 for a name not in the list.
    int SelectProvider(const std::string& name);
    // There is one provider type.
    int SetProviderType(int) { return 0; }
    // 2 is AT_SIGNATURE, anything else AT_KEYEXCHANGE.
    int SetKeySpec(int spec);
    // 0, 2 and 3 are taken, anything else is 1. Soft keys are always exportable and token keys
    // never, whatever is asked.
    int SetKeyFlags(int flags);
    // Only 2048 is taken: shorter keys are too weak and longer ones the token may not make.
    // Anything else leaves 2048 and gives 5301.
    int SetKeyBits(int bits);
    // The PIN of a token, asked when a key on it is made or used.
    void SetPinCallback(CKeyStore::PinCallback pin) { m_pin = std::move(pin); }

    // A new key pair in a new container and its request (CN = subject as a BMPString, signed
    // with SHA-256), DER in Base64; "" on failure (GetErrorCode tells why).
    std::string CreateRequest(std::u16string_view subject);
    // Installs a certificate or a PKCS#7 bundle (Base64, armour accepted) for the user whose
    // ID the certificate's common name must contain. Returns the error code.
    int InstallCertificate(const std::string& certB64, const std::string& idno);
    // After an installation: the certificate's subject, ", SN=" and its serial.
    const std::string& GetInstalledFilter() const { return m_installedFilter; }
    // The container the last CreateRequest made.
    const std::string& GetContainerName() const { return m_container; }

private:
    int Fail(int code);
    std::string NewContainerName();
    // Offers a bundle's certificate to the CA stores; true when it is an authority's.
    bool StoreAuthority(const std::string& der);
    // The provider, container and key spec holding the certificate's public key.
    bool FindContainer(const std::string& spki, CKeyProvInfo& found);

    int m_errorCode = 0;
    int m_capiError = 0;
    std::vector<std::string> m_providers;
    std::string m_provider;
    int m_keySpec = kKeyExchange;
    int m_keyBits = 2048;
    int m_keyFlags = 1;
    std::string m_installedFilter;
    std::string m_container;
    CKeyStore::PinCallback m_pin;
};
