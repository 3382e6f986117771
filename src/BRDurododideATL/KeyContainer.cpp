#include "BRDurododideATL/KeyContainer.h"

#include "BRDurododideATL/CertInfo.h"
#include "BRDurododideATL/ErrorText.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr uint8_t kKeyCertSign = 0x04;

struct ReqFree {
    void operator()(X509_REQ* req) const { X509_REQ_free(req); }
};
struct P7Free {
    void operator()(PKCS7* p7) const { PKCS7_free(p7); }
};

int OpenSslError() { return static_cast<int>(ERR_peek_last_error() & 0x7FFFFFFF); }

std::string Der(X509* cert) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert, &der);
    std::string bytes = length > 0 ? std::string(reinterpret_cast<char*>(der), static_cast<size_t>(length)) : "";
    OPENSSL_free(der);
    return bytes;
}

std::string PublicKeyInfo(X509* cert) {
    unsigned char* der = nullptr;
    const int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert), &der);
    std::string bytes = length > 0 ? std::string(reinterpret_cast<char*>(der), static_cast<size_t>(length)) : "";
    OPENSSL_free(der);
    return bytes;
}

// The subject as one RDN, one attribute: the common name as a BMPString (UTF-16 big-endian).
bool SetSubject(X509_REQ* req, std::u16string_view subject) {
    std::string units;
    for (char16_t unit : subject) {
        units += static_cast<char>(unit >> 8);
        units += static_cast<char>(unit & 0xFF);
    }
    X509_NAME* name = X509_NAME_new();
    const bool ok = name &&
                    X509_NAME_add_entry_by_NID(name, NID_commonName, V_ASN1_BMPSTRING,
                                               reinterpret_cast<const unsigned char*>(units.data()),
                                               static_cast<int>(units.size()), -1, 0) == 1 &&
                    X509_REQ_set_subject_name(req, name) == 1;
    X509_NAME_free(name);
    return ok;
}

} // namespace

CKeyContainer::CKeyContainer() : m_providers(CKeyStore::Providers()) {}

int CKeyContainer::Fail(int code) {
    m_errorCode = code;
    if (!m_capiError)
        m_capiError = OpenSslError();
    return code;
}

std::string CKeyContainer::GetProviderName(int index) const {
    const size_t at = static_cast<size_t>(std::max(index, 0));
    return at < m_providers.size() ? m_providers[at] : std::string();
}

int CKeyContainer::SelectProvider(const std::string& name) {
    m_errorCode = m_capiError = 0;
    if (name.empty())
        return Fail(signerr::kBadArgument);
    if (std::find(m_providers.begin(), m_providers.end(), name) == m_providers.end())
        return Fail(signerr::kBadProvider);
    m_provider = name;
    return 0;
}

int CKeyContainer::SetKeySpec(int spec) {
    m_keySpec = spec == kSignature ? kSignature : kKeyExchange;
    return 0;
}

int CKeyContainer::SetKeyFlags(int flags) {
    m_keyFlags = flags == 0 || flags == 2 || flags == 3 ? flags : 1;
    return 0;
}

int CKeyContainer::SetKeyBits(int bits) {
    m_errorCode = m_capiError = 0;
    if (bits != 2048)
        return Fail(signerr::kBadKeyLength);
    m_keyBits = bits;
    return 0;
}

std::string CKeyContainer::NewContainerName() {
    unsigned char id[16];
    if (RAND_bytes(id, sizeof id) != 1)
        return {};
    id[6] = static_cast<unsigned char>((id[6] & 0x0F) | 0x40);  // version 4
    id[8] = static_cast<unsigned char>((id[8] & 0x3F) | 0x80);  // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", id[0],
                  id[1], id[2], id[3], id[4], id[5], id[6], id[7], id[8], id[9], id[10], id[11], id[12], id[13], id[14],
                  id[15]);
    return text;
}

std::string CKeyContainer::CreateRequest(std::u16string_view subject) {
    m_errorCode = m_capiError = 0;
    ERR_clear_error();
    if (subject.empty()) {
        Fail(signerr::kBadArgument);
        return {};
    }
    if (m_provider.empty()) {
        Fail(signerr::kBadProvider);
        return {};
    }
    std::unique_ptr<CKeyStore> store = CKeyStore::Open(m_provider, m_pin);
    if (!store) {
        Fail(signerr::kNoProviderResource);
        return {};
    }
    m_container = NewContainerName();
    if (m_container.empty() || !store->Create(m_container, m_keyBits)) {
        Fail(signerr::kKeyGenerationFailed);
        return {};
    }
    CKeyStore::PKey key = store->PrivateKey(m_container);
    if (!key) {
        Fail(signerr::kNoProviderResource);
        return {};
    }
    std::unique_ptr<X509_REQ, ReqFree> req(X509_REQ_new());
    unsigned char* der = nullptr;
    int length = -1;
    if (req && X509_REQ_set_version(req.get(), 0) == 1 && SetSubject(req.get(), subject) &&
        X509_REQ_set_pubkey(req.get(), key.get()) == 1 && X509_REQ_sign(req.get(), key.get(), EVP_sha256()) > 0)
        length = i2d_X509_REQ(req.get(), &der);
    if (length <= 0) {
        Fail(signerr::kKeyGenerationFailed);
        return {};
    }
    CByteBuffer text;
    const bool encoded = text.ToBase64(der, length);
    OPENSSL_free(der);
    if (!encoded) {
        Fail(signerr::kAllocation);
        return {};
    }
    return text.Str();
}

bool CKeyContainer::StoreAuthority(const std::string& der) {
    CCertInfo info(der.data(), static_cast<int32_t>(der.size()));
    if (!info.IsLoaded())
        return false;
    // A store that cannot be opened, a refused root or a failed addition is passed over: the
    // user's own certificate is what the installation is about.
    CCertStore store;
    if (info.GetSubject() == info.GetIssuer()) {
        if (store.Open(CCertStore::kRoot))
            store.Add(der, CCertStore::AddMode::ReplaceExisting);
        return true;
    }
    if (info.GetKeyUsage() & kKeyCertSign) {
        if (store.Open(CCertStore::kCa))
            store.Add(der, CCertStore::AddMode::ReplaceExisting);
        return true;
    }
    return false;
}

bool CKeyContainer::FindContainer(const std::string& spki, CKeyProvInfo& found) {
    for (const std::string& provider : CKeyStore::Providers()) {
        std::unique_ptr<CKeyStore> store = CKeyStore::Open(provider, m_pin);
        if (!store)
            continue;
        for (const std::string& container : store->Containers())
            if (store->PublicKey(container) == spki) {
                // Our containers hold one key pair, recorded as the key-exchange key.
                found = {provider, container, kKeyExchange};
                return true;
            }
    }
    return false;
}

int CKeyContainer::InstallCertificate(const std::string& certB64, const std::string& idno) {
    m_errorCode = m_capiError = 0;
    m_installedFilter.clear();
    ERR_clear_error();
    if (certB64.empty())
        return Fail(signerr::kBadArgument);
    CByteBuffer bytes;
    if (!bytes.FromBase64(certB64))
        return Fail(signerr::kBadBase64);

    std::string user;
    const unsigned char* p = bytes.Data();
    std::unique_ptr<PKCS7, P7Free> p7(d2i_PKCS7(nullptr, &p, bytes.Length()));
    if (p7) {
        if (!PKCS7_type_is_signed(p7.get()) || !p7->d.sign)
            return Fail(signerr::kBadCertificate);
        // Authorities go to their stores; the last other certificate is the user's.
        STACK_OF(X509)* certs = p7->d.sign->cert;
        for (int i = 0; i < sk_X509_num(certs); ++i) {
            std::string der = Der(sk_X509_value(certs, i));
            if (!StoreAuthority(der))
                user = std::move(der);
        }
    } else {
        user = bytes.Str();
    }
    ERR_clear_error();
    if (user.empty())
        return Fail(signerr::kNoKey);

    CCertInfo info(user.data(), static_cast<int32_t>(user.size()));
    if (!info.IsLoaded()) {
        m_capiError = info.LastError();
        return Fail(signerr::kBadCertificate);
    }
    if (info.GetCN().find(idno) == std::string::npos)
        return Fail(signerr::kBadSubject);
    CKeyProvInfo keyProv;
    if (!FindContainer(PublicKeyInfo(info.Cert()), keyProv))
        return Fail(signerr::kNoPrivateKey);
    CCertStore my;
    if (!my.Open(CCertStore::kMy))
        return Fail(signerr::kPersonalStoreFailed);
    if (!my.Add(user, CCertStore::AddMode::Always, keyProv))
        return Fail(signerr::kPersonalStoreDenied);
    m_installedFilter = info.GetSubject() + ", SN=" + info.GetSerial();
    return m_errorCode;
}
