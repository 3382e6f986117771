#include "certstore/PfxFile.h"

#include "certstore/CertMessage.h"
#include "certstore/KeyHandles.h"
#include "certstore/KeyStore.h"

#include "ZelCertProps/LegacyProvider.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>

namespace pfxfile {
namespace {

struct P12Free {
    void operator()(PKCS12* p12) const { PKCS12_free(p12); }
};
using P12 = std::unique_ptr<PKCS12, P12Free>;

std::string NewContainerName() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// The friendly name property (UTF-16LE with its terminator) as UTF-8.
std::string FriendlyNameText(const std::string& utf16le) {
    std::string bigEndian;
    for (size_t i = 0; i + 1 < utf16le.size(); i += 2) {
        if (utf16le[i] == 0 && utf16le[i + 1] == 0)
            break;
        bigEndian += utf16le[i + 1];
        bigEndian += utf16le[i];
    }
    if (bigEndian.empty())
        return {};
    char* utf8 = OPENSSL_uni2utf8(reinterpret_cast<const unsigned char*>(bigEndian.data()),
                                  static_cast<int>(bigEndian.size()));
    std::string text = utf8 ? utf8 : "";
    OPENSSL_free(utf8);
    return text;
}

} // namespace

ImportResult Import(const std::string& bytes, const std::string& password, CCertStore& store, bool storeKey) {
    store.OpenMemory();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    P12 p12(bytes.empty() ? nullptr : d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size())));
    if (!p12)
        return ImportResult::NotPfx;
    LoadLegacyProvider();
    EVP_PKEY* rawKey = nullptr;
    X509* rawCert = nullptr;
    STACK_OF(X509)* others = nullptr;
    if (PKCS12_parse(p12.get(), password.c_str(), &rawKey, &rawCert, &others) != 1) {
        ERR_clear_error();
        return ImportResult::WrongPassword;
    }
    CKeyStore::PKey key(rawKey);
    std::unique_ptr<X509, decltype(&X509_free)> cert(rawCert, X509_free);
    CKeyProvInfo link;
    ImportResult result = ImportResult::Ok;
    if (key && cert && storeKey) {
        link = {CKeyStore::kSoft, NewContainerName(), CKeyHandles::kKeyExchange};
        std::unique_ptr<CKeyStore> soft = CKeyStore::Open(CKeyStore::kSoft);
        if (link.container.empty() || !soft || !soft->Import(link.container, key.get())) {
            link = {};
            result = ImportResult::KeyNotStored;
        }
    }
    if (cert)
        store.Add(certmsg::CertificateDer(cert.get()), CCertStore::AddMode::Always, link);
    for (int i = 0; i < sk_X509_num(others); ++i)
        store.Add(certmsg::CertificateDer(sk_X509_value(others, i)), CCertStore::AddMode::Always);
    sk_X509_pop_free(others, X509_free);
    return result;
}

std::string Export(const std::vector<Item>& items, const std::string& password, Algorithms algorithms) {
    const char* pass = password.c_str();
    const bool classic = algorithms == Algorithms::Classic;
    const int pbe = classic ? NID_pbe_WithSHA1And3_Key_TripleDES_CBC : NID_aes_256_cbc;
    const int iterations = classic ? 2048 : PKCS12_DEFAULT_ITER;
    STACK_OF(PKCS12_SAFEBAG)* certBags = nullptr;
    STACK_OF(PKCS12_SAFEBAG)* keyBags = nullptr;
    bool ok = !items.empty();
    for (const Item& item : items) {
        const auto* p = reinterpret_cast<const unsigned char*>(item.certDer.data());
        std::unique_ptr<X509, decltype(&X509_free)> cert(
            d2i_X509(nullptr, &p, static_cast<long>(item.certDer.size())), X509_free);
        PKCS12_SAFEBAG* bag = cert ? PKCS12_add_cert(&certBags, cert.get()) : nullptr;
        ok = ok && bag && (!item.key || X509_check_private_key(cert.get(), item.key) == 1) &&
             (item.friendlyName.empty() || PKCS12_add_friendlyname_utf8(bag, item.friendlyName.c_str(), -1));
        if (!ok)
            break;
        if (!item.key)
            continue;
        // The key and its certificate find each other by the certificate's SHA-1.
        unsigned char keyId[EVP_MAX_MD_SIZE];
        unsigned int keyIdLength = 0;
        X509_digest(cert.get(), EVP_sha1(), keyId, &keyIdLength);
        PKCS12_add_localkeyid(bag, keyId, static_cast<int>(keyIdLength));
        PKCS12_SAFEBAG* keyBag = PKCS12_add_key(&keyBags, item.key, 0, iterations, pbe, pass);
        ok = keyBag && PKCS12_add_localkeyid(keyBag, keyId, static_cast<int>(keyIdLength)) &&
             (item.friendlyName.empty() || PKCS12_add_friendlyname_utf8(keyBag, item.friendlyName.c_str(), -1));
    }
    STACK_OF(PKCS7)* safes = nullptr;
    ok = ok && PKCS12_add_safe(&safes, certBags, pbe, iterations, pass);
    if (ok && keyBags)
        ok = PKCS12_add_safe(&safes, keyBags, -1, 0, nullptr);
    sk_PKCS12_SAFEBAG_pop_free(certBags, PKCS12_SAFEBAG_free);
    sk_PKCS12_SAFEBAG_pop_free(keyBags, PKCS12_SAFEBAG_free);
    P12 p12(ok ? PKCS12_add_safes(safes, 0) : nullptr);
    sk_PKCS7_pop_free(safes, PKCS7_free);
    std::string bytes;
    if (p12 && PKCS12_set_mac(p12.get(), pass, -1, nullptr, 0, iterations, classic ? EVP_sha1() : EVP_sha256()) == 1) {
        unsigned char* der = nullptr;
        const int length = i2d_PKCS12(p12.get(), &der);
        if (length > 0)
            bytes.assign(reinterpret_cast<char*>(der), static_cast<size_t>(length));
        OPENSSL_free(der);
    }
    return bytes;
}

std::string ExportStore(const CCertStore& store, const std::string& password) {
    std::vector<std::unique_ptr<CKeyStore>> providers; // the keys live while their provider does
    std::vector<CKeyStore::PKey> keys;
    std::vector<Item> items;
    for (const CCertStore::Entry& entry : store.Entries()) {
        Item item{entry.der, nullptr, FriendlyNameText(entry.friendlyName)};
        if (!entry.keyProv.Empty()) {
            std::unique_ptr<CKeyStore> provider = CKeyStore::Open(entry.keyProv.provider);
            CKeyStore::PKey key = provider && provider->Exportable() ? provider->PrivateKey(entry.keyProv.container)
                                                                     : nullptr;
            if (!key)
                return {};
            item.key = key.get();
            keys.push_back(std::move(key));
            providers.push_back(std::move(provider));
        }
        items.push_back(std::move(item));
    }
    return Export(items, password);
}

} // namespace pfxfile
