#pragma once
// One X.509 certificate and its texts in the forms the component publishes and its searches
// compare: names as "KEY=value, ..." in DER order without quoting, the serial's DER content
// octets and the SHA-1 fingerprint in upper-case hexadecimal, validity in local time as
// YYYYMMDDhhmmss. Texts are engine text (code page 950).

#include "ZelCertProps/ByteBuffer.h"

#include <cstdint>
#include <string>

struct x509_st;

class CCertInfo {
public:
    CCertInfo() = default;
    CCertInfo(const void* der, int32_t count) { LoadDer(der, count); }
    explicit CCertInfo(x509_st* cert) { Attach(cert); }
    ~CCertInfo() { Clear(); }
    CCertInfo(const CCertInfo&) = delete;
    CCertInfo& operator=(const CCertInfo&) = delete;

    // False for null bytes, a count below 1 or bytes that are not one certificate.
    bool LoadDer(const void* der, int32_t count);
    // Borrows the certificate (the caller keeps it alive and frees it); false for none.
    bool Attach(x509_st* cert);
    void Clear();

    bool IsLoaded() const { return m_cert != nullptr; }
    x509_st* Cert() const { return m_cert; }
    const CByteBuffer& Der() const { return m_der; }
    int LastError() const { return m_lastError; }

    // Each empty when nothing is loaded.
    std::string GetSubject() const;
    std::string GetIssuer() const;
    // The subject's first common name; empty without one.
    std::string GetCN() const;
    std::string GetSerial() const;
    std::string GetNotBefore() const;
    std::string GetNotAfter() const;
    std::string GetFingerprint() const;
    // The first byte of the key usage (0x80 digitalSignature, 0x40 nonRepudiation, 0x20
    // keyEncipherment, ..., 0x04 keyCertSign); 0 without the extension.
    uint8_t GetKeyUsage() const { return m_keyUsage; }

private:
    void ReadKeyUsage();

    CByteBuffer m_der;
    x509_st* m_cert = nullptr;
    bool m_owned = true;
    uint8_t m_keyUsage = 0;
    int m_lastError = 0;
};
