#include "BRDurododideATL/PfxStore.h"

#include "BRDurododideATL/ErrorText.h"
#include "ZelCertProps/ByteBuffer.h"
#include "ZelCertProps/LegacyProvider.h"
#include "certstore/CertMessage.h"
#include "certstore/PfxFile.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace {

struct P12Free {
    void operator()(PKCS12* p12) const { PKCS12_free(p12); }
};
using P12 = std::unique_ptr<PKCS12, P12Free>;

P12 Parse(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    return P12(bytes.empty() ? nullptr : d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size())));
}

// The bags of every safe in order; false when an encrypted safe does not open.
bool CollectBags(PKCS12* p12, const char* pass, int passLength, std::vector<PKCS12_SAFEBAG*>& bags,
                 std::vector<STACK_OF(PKCS12_SAFEBAG)*>& owners) {
    STACK_OF(PKCS7)* safes = PKCS12_unpack_authsafes(p12);
    if (!safes)
        return false;
    bool ok = true;
    for (int i = 0; i < sk_PKCS7_num(safes) && ok; ++i) {
        PKCS7* safe = sk_PKCS7_value(safes, i);
        STACK_OF(PKCS12_SAFEBAG)* found = nullptr;
        const int type = OBJ_obj2nid(safe->type);
        if (type == NID_pkcs7_data)
            found = PKCS12_unpack_p7data(safe);
        else if (type == NID_pkcs7_encrypted)
            found = PKCS12_unpack_p7encdata(safe, pass, passLength);
        ok = found != nullptr;
        if (found) {
            owners.push_back(found);
            for (int j = 0; j < sk_PKCS12_SAFEBAG_num(found); ++j)
                bags.push_back(sk_PKCS12_SAFEBAG_value(found, j));
        }
    }
    sk_PKCS7_pop_free(safes, PKCS7_free);
    return ok;
}

std::shared_ptr<EVP_PKEY> KeyOf(const PKCS12_SAFEBAG* bag, const char* pass, int passLength, bool& failed) {
    EVP_PKEY* key = nullptr;
    if (PKCS12_SAFEBAG_get_nid(bag) == NID_keyBag) {
        key = EVP_PKCS82PKEY(PKCS12_SAFEBAG_get0_p8inf(bag));
    } else {
        PKCS8_PRIV_KEY_INFO* p8 = PKCS12_decrypt_skey(bag, pass, passLength);
        key = p8 ? EVP_PKCS82PKEY(p8) : nullptr;
        PKCS8_PRIV_KEY_INFO_free(p8);
    }
    failed = key == nullptr;
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

} // namespace

void CPfxStore::X509Free::operator()(X509* cert) const { X509_free(cert); }
void CPfxStore::PKeyFree::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

bool CPfxStore::IsPfx(std::string_view bytes) { return Parse(bytes) != nullptr; }

int CPfxStore::ImportPfxFile(const std::string& path, const std::string& password) {
    Release();
    m_lastError = 0;
    if (path.empty())
        return signerr::kBadArgument;
    CByteBuffer bytes;
    if (!bytes.ReadFile(path)) {
        m_lastError = errno;
        return signerr::kPfxUnreadable;
    }
    return ImportPfxBlob(bytes.View(), password);
}

int CPfxStore::ImportPfxBlob(std::string_view bytes, const std::string& password) {
    Release();
    m_lastError = 0;
    ERR_clear_error();
    P12 p12 = Parse(bytes);
    if (!p12)
        return signerr::kBadPkcs12;
    LoadLegacyProvider();
    // The password as given; an empty one may also have been meant as none at all.
    const char* pass = password.c_str();
    int passLength = static_cast<int>(password.size());
    if (PKCS12_mac_present(p12.get()) && PKCS12_verify_mac(p12.get(), pass, passLength) != 1) {
        if (!password.empty() || PKCS12_verify_mac(p12.get(), nullptr, 0) != 1) {
            m_lastError = static_cast<int>(ERR_peek_last_error() & 0x7FFFFFFF);
            return signerr::kWrongPassword;
        }
        pass = nullptr;
        passLength = 0;
    }
    std::vector<PKCS12_SAFEBAG*> bags;
    std::vector<STACK_OF(PKCS12_SAFEBAG)*> owners;
    bool ok = CollectBags(p12.get(), pass, passLength, bags, owners);
    std::vector<std::shared_ptr<EVP_PKEY>> keys;
    std::vector<Item> items;
    for (const PKCS12_SAFEBAG* bag : bags) {
        if (!ok)
            break;
        switch (PKCS12_SAFEBAG_get_nid(bag)) {
        case NID_certBag:
            if (PKCS12_SAFEBAG_get_bag_nid(bag) == NID_x509Certificate)
                if (X509* cert = PKCS12_SAFEBAG_get1_cert(bag))
                    items.push_back(Item{std::unique_ptr<X509, X509Free>(cert), nullptr});
            break;
        case NID_keyBag:
        case NID_pkcs8ShroudedKeyBag: {
            bool failed = false;
            keys.push_back(KeyOf(bag, pass, passLength, failed));
            ok = !failed;
            break;
        }
        default:
            break;
        }
    }
    for (STACK_OF(PKCS12_SAFEBAG)* owner : owners)
        sk_PKCS12_SAFEBAG_pop_free(owner, PKCS12_SAFEBAG_free);
    if (!ok) {
        m_lastError = static_cast<int>(ERR_peek_last_error() & 0x7FFFFFFF);
        return signerr::kWrongPassword;
    }
    // A certificate's key is the file's key whose public half it carries.
    for (Item& item : items)
        for (const auto& key : keys)
            if (EVP_PKEY_eq(X509_get0_pubkey(item.cert.get()), key.get()) == 1) {
                item.key = key;
                break;
            }
    m_items = std::move(items);
    return 0;
}

std::string CPfxStore::Export(const std::string& password) const {
    std::vector<pfxfile::Item> items;
    for (const Item& item : m_items)
        items.push_back({certmsg::CertificateDer(item.cert.get()), item.key.get(), {}});
    return pfxfile::Export(items, password, pfxfile::Algorithms::Current);
}
