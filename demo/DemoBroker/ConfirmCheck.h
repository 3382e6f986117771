#pragma once
// The broker's check of a certificate confirmation (TR 100040): the signature, escaped Base64 of
// a PKCS#7 SignedData, must verify under the demo CA of the certificate gateway
// (DIR/certgateway/root.pem and issuing.pem), and its signer's common name must be the user's
// personal ID followed by "-". Without the CA files every confirmation is refused.

#include <openssl/types.h>

#include <memory>
#include <string>

class CConfirmCheck {
public:
    // Loads the CA certificates; false when they are missing or do not parse.
    bool Load(const std::string& stateDir);
    bool Verify(const std::string& escapedSignature, const std::string& personId) const;

private:
    std::shared_ptr<X509_STORE> m_store;
};
