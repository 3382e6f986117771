#pragma once
// The broker's check of a certificate confirmation (TR 100040) and of order signatures: the
// signature, escaped Base64 of a PKCS#7 SignedData, must verify under the demo CA of the
// certificate gateway (DIR/certgateway/root.pem and issuing.pem), and its signer's common name
// must be the user's personal ID followed by "-". Without the CA files every confirmation is
// refused. The signer's certificate must not be on the issuing CA's revocation list, which the
// gateway keeps current in DIR/certgateway/issuing.crl: the file is read again whenever it
// changes, and while it is missing, unreadable, not the issuing CA's or past its next update,
// every signature is refused.

#include <openssl/types.h>

#include <memory>
#include <mutex>
#include <string>

class CConfirmCheck {
public:
    enum class Result { Verified, NotVerified, Revoked, NoCurrentList };
    // What a refusal says; empty for Verified.
    static const char* Why(Result result);
    static std::string CrlFile(const std::string& stateDir) { return stateDir + "/certgateway/issuing.crl"; }

    // Loads the CA certificates; false when they are missing or do not parse.
    bool Load(const std::string& stateDir);
    // Loads them from PEM text, with the revocation list's file (tests bring their own authority).
    bool LoadPem(const std::string& rootPem, const std::string& issuingPem, const std::string& crlFile);
    // Whether the revocation list is at hand, the issuing CA's and before its next update.
    bool HasCurrentList() const;

    // A PKCS#7 signature, giving the signed content (the client signs UTF-16LE text; the content
    // comes back as single-byte text when it is ASCII) and, when asked, the signer: its common
    // name and serial number, "NAME (serial HEX)".
    Result VerifyContent(const std::string& escapedSignature, const std::string& personId, std::string& content,
                         std::string* signer = nullptr) const;
    // A PKCS#1 signature (Base64) of the text's UTF-16LE bytes with SHA-256, by the key of the
    // certificate (Base64 DER), which must chain to the demo CA and belong to the person id; the
    // signer in *signer when asked, as VerifyContent gives it.
    Result VerifyPkcs1(const std::string& text, const std::string& signature, const std::string& certificate,
                       const std::string& personId, std::string* signer = nullptr) const;

private:
    // The current revocation list, read again when its file changed; null when there is none.
    std::shared_ptr<X509_CRL> CurrentList() const;

    std::shared_ptr<X509_STORE> m_store;
    std::shared_ptr<X509> m_issuing;
    std::string m_crlFile;

    struct ListFile {
        unsigned long long inode = 0, size = 0;
        long long modified = 0; // nanoseconds
        std::shared_ptr<X509_CRL> list;
    };
    mutable std::mutex m_mutex;
    mutable ListFile m_list;
};
