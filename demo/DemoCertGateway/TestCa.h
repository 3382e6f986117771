#pragma once
// The demo's one certificate authority: a root ("CN=Demo Root CA, O=Demo Broker, C=TW",
// RSA-3072) and the issuing CA under it ("CN=Demo Issuing CA", RSA-2048, path length 0), which
// signs the users' certificates and the revocation list. Both carry the toolkit's other name
// with their CA kind (7 the root, 6 the issuing CA). Keys and certificates live in the
// gateway's state folder (keys 0600).

#include "OpenSslHandles.h"

#include <ctime>
#include <string>
#include <vector>

class CTestCa {
public:
    struct Issued {
        std::string der;    // the certificate
        std::string serial; // upper-case hexadecimal, no leading zeros
        std::time_t notBefore = 0, notAfter = 0;
    };
    struct Revoked {
        std::string serial;
        std::time_t at = 0;
    };

    static std::string RootKeyFile(const std::string& folder) { return folder + "/root.key"; }
    static std::string RootCertFile(const std::string& folder) { return folder + "/root.pem"; }
    static std::string IssuingKeyFile(const std::string& folder) { return folder + "/issuing.key"; }
    static std::string IssuingCertFile(const std::string& folder) { return folder + "/issuing.pem"; }

    // Makes the root and the issuing CA unless both are there already; brings older ones up to
    // date: certificates made before they carried their CA kind are signed again with the same
    // keys, names and validity, so that everything the CA issued stays valid.
    static bool CreateIfMissing(const std::string& folder, std::string& error);
    bool Load(const std::string& folder, std::string& error);

    // A user's certificate for the public key: O and C as the CA's, OU and CN as given, valid
    // from a minute ago for the given days, a 16-byte positive serial, SHA-256 with RSA.
    bool Issue(EVP_PKEY* publicKey, const std::string& cn, const std::string& ou, int days,
               Issued& issued) const;
    // A certificate of the CA request door: key usage as given, the toolkit's other name.
    struct Holder {
        EVP_PKEY* publicKey = nullptr;
        std::string cn, ou;
        int days = 365;
        std::time_t startsIn = -60;                // notBefore, seconds from now
        const char* keyUsage = "digitalSignature"; // or "keyEncipherment"
        std::string otherNameDer;                  // none when empty
        bool foreignIssuer = false;                // signed by a throwaway CA of the issuing CA's name
    };
    bool IssueHolder(const Holder& holder, Issued& issued) const;
    // A TLS server certificate for a loopback address (CN and IP subject alternative name),
    // valid from a minute ago for the given days.
    bool IssueServer(EVP_PKEY* publicKey, const std::string& ip, int days, Issued& issued) const;
    // The DER of a certs-only PKCS#7 holding the root, the issuing CA and the certificate.
    std::string Chain(const std::string& certDer) const;
    // The issuing CA's revocation list (DER), valid for seven days.
    std::string RevocationList(const std::vector<Revoked>& revoked) const;
    // The issuing CA's SHA-256 RSA signature over the bytes; empty when it cannot sign.
    std::string Sign(const std::string& bytes) const;

    std::string RootDer() const { return OpenSslText::CertDer(m_rootCert.get()); }
    std::string IssuingDer() const { return OpenSslText::CertDer(m_issuingCert.get()); }
    std::string RootPem() const { return OpenSslText::CertPem(m_rootCert.get()); }
    std::string IssuingPem() const { return OpenSslText::CertPem(m_issuingCert.get()); }
    // The issuer of the users' certificates as the certificate manager writes it:
    // "CN=Demo Issuing CA, O=Demo Broker, C=TW".
    std::string IssuerText() const;

    // 14 digits of local time.
    static std::string LocalTimeText(std::time_t time);

private:
    CCertHandle m_rootCert, m_issuingCert;
    CKeyHandle m_issuingKey;
};
