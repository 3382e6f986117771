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
    // Loads them from PEM text (tests bring their own authority).
    bool LoadPem(const std::string& rootPem, const std::string& issuingPem);
    bool Verify(const std::string& escapedSignature, const std::string& personId) const;
    // The same check, giving the signed content (the client signs UTF-16LE text; the content
    // comes back as single-byte text when it is ASCII) and, when asked, the signer's common name.
    bool VerifyContent(const std::string& escapedSignature, const std::string& personId, std::string& content,
                       std::string* signer = nullptr) const;
    // A PKCS#1 signature (Base64) of the text's UTF-16LE bytes with SHA-256, by the key of the
    // certificate (Base64 DER), which must chain to the demo CA and belong to the person id; the
    // certificate's common name in *signer when asked.
    bool VerifyPkcs1(const std::string& text, const std::string& signature, const std::string& certificate,
                     const std::string& personId, std::string* signer = nullptr) const;

private:
    std::shared_ptr<X509_STORE> m_store;
};
