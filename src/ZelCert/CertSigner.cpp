#include "CertSigner.h"

#include "BRDurododideATL/CertInfo.h"
#include "BRDurododideATL/CertSearch.h"
#include "BRDurododideATL/ErrorText.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>

namespace {

struct CmsFree {
    void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Free {
    void operator()(X509* cert) const { X509_free(cert); }
};

std::unique_ptr<X509, X509Free> DecodeCert(const std::string& der) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    return std::unique_ptr<X509, X509Free>(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())));
}

bool Fits(const std::string& der, const std::string& filter) {
    const CCertInfo info(der.data(), static_cast<int32_t>(der.size()));
    return info.IsLoaded() && CertFitsFilter(info, filter);
}

// A signing time, the content type and its digest are signed with the content; the signer's
// certificate travels in the message.
int SignedData(X509* cert, EVP_PKEY* key, const std::string& data, std::string& der) {
    constexpr unsigned int kFlags = CMS_BINARY | CMS_NOSMIMECAP;
    std::unique_ptr<BIO, BioFree> in(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
    std::unique_ptr<CMS_ContentInfo, CmsFree> cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, kFlags | CMS_PARTIAL));
    if (!in || !cms || !CMS_add1_signer(cms.get(), cert, key, EVP_sha256(), kFlags) ||
        CMS_final(cms.get(), in.get(), nullptr, kFlags) != 1)
        return signerr::kSignFailed;
    unsigned char* out = nullptr;
    const int length = i2d_CMS_ContentInfo(cms.get(), &out);
    if (length <= 0)
        return signerr::kSignFailed;
    der.assign(reinterpret_cast<const char*>(out), static_cast<size_t>(length));
    OPENSSL_free(out);
    return signerr::kOk;
}

} // namespace

CCertSigner::CCertSigner(CKeyStore::PinCallback pin) : m_pin(std::move(pin)) {}

int CCertSigner::Open() {
    if (!m_personal.Open(CCertStore::kMy))
        return signerr::kPersonalStoreFailed;
    m_soft = CKeyStore::Open(CKeyStore::kSoft);
    const std::vector<std::string> providers = CKeyStore::Providers();
    if (std::find(providers.begin(), providers.end(), CKeyStore::kPkcs11) != providers.end()) {
        m_token = CKeyStore::Open(CKeyStore::kPkcs11, m_pin);
        if (m_token)
            m_token->SetWrongPinLimit(1);
    }
    return signerr::kOk;
}

CKeyStore* CCertSigner::StoreOf(const std::string& provider) const {
    if (provider == CKeyStore::kSoft)
        return m_soft.get();
    return provider == CKeyStore::kPkcs11 ? m_token.get() : nullptr;
}

bool CCertSigner::KeyFits(const std::string& provider, const std::string& container, const std::string& certDer) const {
    CKeyStore* store = StoreOf(provider);
    const std::string spki = store ? store->PublicKey(container) : std::string();
    const auto* bytes = reinterpret_cast<const unsigned char*>(spki.data());
    const CKeyStore::PKey key(spki.empty() ? nullptr : d2i_PUBKEY(nullptr, &bytes, static_cast<long>(spki.size())));
    const auto cert = DecodeCert(certDer);
    return key && cert && EVP_PKEY_eq(key.get(), X509_get0_pubkey(cert.get())) == 1;
}

int CCertSigner::Select(const std::string& filter) {
    m_certDer.clear();
    for (const CCertStore::Entry& entry : m_personal.Entries()) {
        if (!entry.keyProv.Empty() && Fits(entry.der, filter) &&
            KeyFits(entry.keyProv.provider, entry.keyProv.container, entry.der)) {
            m_certDer = entry.der;
            m_provider = entry.keyProv.provider;
            m_container = entry.keyProv.container;
            return signerr::kOk;
        }
    }
    if (m_token) {
        for (const CKeyStore::StoredCert& stored : m_token->Certificates()) {
            if (Fits(stored.der, filter)) {
                m_certDer = stored.der;
                m_provider = CKeyStore::kPkcs11;
                m_container = stored.container;
                return signerr::kOk;
            }
        }
    }
    return signerr::kCertNotFound;
}

int CCertSigner::Sign(const std::string& data, std::string& der) {
    if (m_certDer.empty())
        return signerr::kNotSelected;
    CKeyStore* store = StoreOf(m_provider);
    const CKeyStore::PKey key = store ? store->PrivateKey(m_container) : nullptr;
    if (!key) {
        switch (store ? store->LastLogin() : CKeyStore::LoginResult::None) {
        case CKeyStore::LoginResult::WrongPin:
            return signerr::kWrongPin;
        case CKeyStore::LoginResult::Locked:
            return signerr::kPinLocked;
        case CKeyStore::LoginResult::Cancelled:
            return signerr::kCancelled;
        default:
            return signerr::kNoKey;
        }
    }
    const auto cert = DecodeCert(m_certDer);
    return cert ? SignedData(cert.get(), key.get(), data, der) : signerr::kSignFailed;
}
