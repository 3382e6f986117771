// What the certificate manager asks of the store beyond certificates: new containers and their
// public key blobs, PKCS#7 signed data and certificate lists, PKCS#12 import and export, name
// texts and chains.

#include "PromptRecorder.h"
#include "SigningEnv.h"
#include "TestPfx.h"
#include "certstore/CertChain.h"
#include "certstore/CertMessage.h"
#include "certstore/CertNames.h"
#include "certstore/KeyBlob.h"
#include "certstore/KeyHandles.h"
#include "certstore/PfxFile.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>

#include <algorithm>

namespace {

const std::string kContainer = "6B1E2D3C-0000-4000-8000-0123456789AB";

// The result is most significant byte first and exactly `bytes` long, because BN_bn2binpad pads a
// short number with zeros on the left. OpenSSL allocates n here since it starts as null, so it is
// freed before returning.
std::string Modulus(EVP_PKEY* key, int bytes) {
    BIGNUM* n = nullptr;
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n);
    std::string big(static_cast<size_t>(bytes), '\0');
    BN_bn2binpad(n, reinterpret_cast<unsigned char*>(big.data()), bytes);
    BN_free(n);
    return big;
}

TEST(CertObjectsTest, NewContainersGiveTheirPublicKeyBlob) {
    SigningEnv env;
    // Handles are reached through static calls and would outlast a single test, so the table is
    // emptied before the first one is taken.
    CKeyHandles::ResetForTests();
    const uint32_t provider = CKeyHandles::AcquireNew(CKeyStore::kSoft, kContainer);
    ASSERT_NE(provider, 0u);
    const uint32_t key = CKeyHandles::GenerateKey(provider, CKeyHandles::kKeyExchange, 2048);
    ASSERT_NE(key, 0u);
    EXPECT_EQ(CKeyHandles::GenerateKey(provider, CKeyHandles::kKeyExchange, 2048), 0u); // holds one already
    // The other kind of key is refused too: a container holds one pair, whatever it is for.
    EXPECT_EQ(CKeyHandles::GenerateKey(provider, CKeyHandles::kSignature, 2048), 0u);
    // A new key set refuses a container that exists.
    EXPECT_EQ(CKeyHandles::AcquireNew(CKeyStore::kSoft, kContainer), 0u);

    std::string blob;
    ASSERT_TRUE(CKeyHandles::ExportPublicKeyBlob(key, blob));
    // The pair is fetched through the provider while the blob came from the key handle, so the
    // comparison below also shows that both lead to the same key.
    CKeyStore::PKey pair = CKeyHandles::SigningKey(provider, CKeyHandles::kKeyExchange);
    ASSERT_TRUE(pair);
    // PUBLICKEYBLOB, version 2, CALG_RSA_KEYX, "RSA1", 2048 bits, 65537, then the modulus
    // least significant byte first.
    std::string expected("\x06\x02\x00\x00\x00\xA4\x00\x00RSA1\x00\x08\x00\x00\x01\x00\x01\x00", 20);
    // 2048 bits are 256 bytes. Together with the 20 bytes above (8 of header, 4 each for the
    // magic, the bit length and the exponent) that makes the 276 checked below. The literal needs
    // its explicit length because it contains zero bytes.
    std::string modulus = Modulus(pair.get(), 256);
    std::reverse(modulus.begin(), modulus.end());
    EXPECT_EQ(blob, expected + modulus);
    EXPECT_EQ(blob.size(), 276u);
    CKeyHandles::Release(provider);
    EXPECT_FALSE(CKeyHandles::ExportPublicKeyBlob(key, blob)); // gone with its provider
}

// Members are built in the order of declaration, and each needs the one before it: the root issues
// the intermediate, which issues the user, whose certificate is then encoded. GoogleTest makes a
// new fixture for each test, so no keys are shared between tests.
class CertMessageTest : public ::testing::Test {
protected:
    SigningEnv env;
    testpfx::Authority root{testpfx::KeyType::Rsa, "Root CA"};
    testpfx::Authority issuing = root.Intermediate("Issuing CA");
    testpfx::Identity user = issuing.IssueIdentity(testpfx::UserSpec("A123456789"));
    std::string userDer = testpfx::Der(user.cert.get());
};

TEST_F(CertMessageTest, SignedDataCarriesCertificateAndContentWithoutAttributes) {
    // The length is passed because the text has a zero byte in the middle. Content cut at that
    // byte, or with its line ending changed, would fail the comparison below.
    const std::string data("signed\0bytes\r\n", 14);
    const std::string der = certmsg::SignData(userDer, user.key.get(), data);
    ASSERT_FALSE(der.empty());
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    PKCS7* p7 = d2i_PKCS7(nullptr, &p, static_cast<long>(der.size()));
    ASSERT_TRUE(p7);
    BIO* out = BIO_new(BIO_s_mem());
    // No certificates and no trust store are passed, so the signer's certificate has to come from
    // the message itself. PKCS7_NOVERIFY skips only the chain check; the signature over the
    // content is still verified, and the content is written to out.
    ASSERT_EQ(PKCS7_verify(p7, nullptr, nullptr, nullptr, out, PKCS7_NOVERIFY | PKCS7_BINARY), 1);
    char* content = nullptr;
    // The pointer leads into the BIO's own buffer, so the bytes must be copied before BIO_free.
    const long size = BIO_get_mem_data(out, &content);
    EXPECT_EQ(std::string(content, static_cast<size_t>(size)), data);
    PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(p7), 0);
    // OpenSSL returns -1 for a stack that is null and 0 for one that is empty; both mean there are
    // no signed attributes, and the signature then covers the content directly.
    EXPECT_LE(sk_X509_ATTRIBUTE_num(signer->auth_attr), 0); // none at all
    EXPECT_EQ(OBJ_obj2nid(signer->digest_alg->algorithm), NID_sha1);
    // Just the signer's certificate travels along, not the authorities above it.
    EXPECT_EQ(sk_X509_num(p7->d.sign->cert), 1);
    BIO_free(out);
    PKCS7_free(p7);
    // A key that is not the certificate's signs nothing.
    testpfx::Key stranger = testpfx::NewKey(testpfx::KeyType::Rsa);
    EXPECT_EQ(certmsg::SignData(userDer, stranger.get(), data), "");
}

TEST_F(CertMessageTest, CertificateListsInTheirOrder) {
    const std::vector<std::string> chain = {testpfx::Der(root.cert.get()), testpfx::Der(issuing.cert.get()), userDer};
    std::vector<std::string> certs;
    EXPECT_EQ(certmsg::DecodeCertificates(testpfx::Bundle({root.cert.get(), issuing.cert.get(), user.cert.get()}),
                                          certs),
              certmsg::DecodeResult::Ok);
    EXPECT_EQ(certs, chain);
    // The list still holds the three certificates of the call before, so finding it empty
    // afterwards shows that a failed decode clears its output.
    EXPECT_EQ(certmsg::DecodeCertificates("not a message", certs), certmsg::DecodeResult::NotPkcs7);
    EXPECT_TRUE(certs.empty());
    // A data message is PKCS#7 but lists no certificates.
    PKCS7* data = PKCS7_new();
    PKCS7_set_type(data, NID_pkcs7_data);
    unsigned char* der = nullptr;
    // With a null pointer to start from, i2d_PKCS7 allocates the buffer itself, which is why
    // OPENSSL_free is called on it below.
    const int length = i2d_PKCS7(data, &der);
    EXPECT_EQ(certmsg::DecodeCertificates(std::string(reinterpret_cast<char*>(der), static_cast<size_t>(length)), certs),
              certmsg::DecodeResult::NotSignedData);
    OPENSSL_free(der);
    PKCS7_free(data);
}

TEST_F(CertMessageTest, PfxImportPutsTheKeyIntoANewContainer) {
    for (testpfx::PfxForm form : {testpfx::PfxForm::Modern, testpfx::PfxForm::Legacy}) {
        // The password goes beyond ASCII, so the import succeeds only if the reader turns the
        // UTF-8 text into the same password bytes as the writer did, in both file forms.
        const std::string bytes = testpfx::PfxBytes("pw 密碼", {&user}, {issuing.cert.get()}, form); // UTF-8
        CCertStore store;
        EXPECT_EQ(pfxfile::Import(bytes, "wrong", store), pfxfile::ImportResult::WrongPassword);
        EXPECT_EQ(pfxfile::Import("junk", "pw", store), pfxfile::ImportResult::NotPfx);
        ASSERT_EQ(pfxfile::Import(bytes, "pw 密碼", store), pfxfile::ImportResult::Ok); // UTF-8
        // The certificate that owns the key comes first with its key information; the authority
        // follows without any.
        const auto entries = store.Entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].der, userDer);
        EXPECT_EQ(entries[1].der, testpfx::Der(issuing.cert.get()));
        EXPECT_TRUE(entries[1].keyProv.Empty());
        EXPECT_EQ(entries[0].keyProv.provider, "soft");
        EXPECT_EQ(entries[0].keyProv.keySpec, 1);
        // The container name is made up during the import, so only its length can be checked: 36
        // characters, as in kContainer, are 32 hex digits and 4 hyphens.
        EXPECT_EQ(entries[0].keyProv.container.size(), 36u);
        std::unique_ptr<CKeyStore> soft = CKeyStore::Open(CKeyStore::kSoft);
        CKeyStore::PKey key = soft->PrivateKey(entries[0].keyProv.container);
        ASSERT_TRUE(key);
        // EVP_PKEY_eq can also return negative values for keys it cannot compare, so the result is
        // held against 1 rather than taken as true or false.
        EXPECT_EQ(EVP_PKEY_eq(key.get(), user.key.get()), 1);
    }
}

TEST_F(CertMessageTest, PfxExportUsesTripleDesAndASha1Mac) {
    const std::string bytes =
        pfxfile::Export({{userDer, user.key.get(), {}}, {testpfx::Der(issuing.cert.get()), nullptr, {}}}, "secret");
    ASSERT_FALSE(bytes.empty());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size()));
    ASSERT_TRUE(p12);
    const X509_ALGOR* macAlg = nullptr;
    const ASN1_INTEGER* iterations = nullptr;
    // The get0 call lends pointers into p12, so nothing is freed here and both values must be read
    // before PKCS12_free.
    PKCS12_get0_mac(nullptr, &macAlg, nullptr, &iterations, p12);
    EXPECT_EQ(OBJ_obj2nid(macAlg->algorithm), NID_sha1);
    EXPECT_EQ(ASN1_INTEGER_get(iterations), 2048);
    // Every encrypted part: pbeWithSHA1And3-KeyTripleDES-CBC.
    STACK_OF(PKCS7)* safes = PKCS12_unpack_authsafes(p12);
    // The count keeps the loop from passing when it meets no encrypted part at all. One is
    // expected, because the key does not sit in an encrypted part: its safe is plain data and the
    // bag inside carries its own encryption.
    int encrypted = 0;
    for (int i = 0; i < sk_PKCS7_num(safes); ++i) {
        PKCS7* safe = sk_PKCS7_value(safes, i);
        if (OBJ_obj2nid(safe->type) == NID_pkcs7_encrypted) {
            ++encrypted;
            EXPECT_EQ(OBJ_obj2nid(safe->d.encrypted->enc_data->algorithm->algorithm),
                      NID_pbe_WithSHA1And3_Key_TripleDES_CBC);
        } else {
            STACK_OF(PKCS12_SAFEBAG)* bags = PKCS12_unpack_p7data(safe);
            const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(bags, 0);
            ASSERT_EQ(PKCS12_SAFEBAG_get_nid(bag), NID_pkcs8ShroudedKeyBag);
            const X509_ALGOR* keyAlg = nullptr;
            // keyAlg points into the bag, so it has to be read before the bags are freed.
            X509_SIG_get0(PKCS12_SAFEBAG_get0_pkcs8(bag), &keyAlg, nullptr);
            EXPECT_EQ(OBJ_obj2nid(keyAlg->algorithm), NID_pbe_WithSHA1And3_Key_TripleDES_CBC);
            sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
        }
    }
    EXPECT_EQ(encrypted, 1);
    sk_PKCS7_pop_free(safes, PKCS7_free);
    PKCS12_free(p12);
    // Read back: the user's certificate with its key, then the authority.
    CCertStore store;
    ASSERT_EQ(pfxfile::Import(bytes, "secret", store, false), pfxfile::ImportResult::Ok);
    ASSERT_EQ(store.Entries().size(), 2u);
    EXPECT_EQ(store.Entries()[0].der, userDer);
    // A key that is not its certificate's, or nothing at all: no file.
    EXPECT_EQ(pfxfile::Export({{userDer, root.key.get(), {}}}, "secret"), "");
    EXPECT_EQ(pfxfile::Export({}, "secret"), "");
}

// Builds a name with one entry per pair, in the given order; the caller frees it. A type may be a
// short name, a long name or a dotted number such as 1.2.3.4.
X509_NAME* Name(const std::vector<std::pair<std::string, std::string>>& parts, int mergeLast = 0) {
    X509_NAME* name = X509_NAME_new();
    // Position -1 appends. A set value of 0 starts a new name component, while -1 joins the entry
    // to the component before it. Only the last entry gets mergeLast, so {O, CN, OU} with -1
    // becomes two components: O alone, then CN together with OU.
    for (size_t i = 0; i < parts.size(); ++i)
        X509_NAME_add_entry_by_txt(name, parts[i].first.c_str(), MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(parts[i].second.c_str()), -1, -1,
                                   i + 1 == parts.size() ? mergeLast : 0);
    return name;
}

TEST(CertNamesTest, X500TextKeepsOrderAndQuotesSpecialValues) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> parts;
        int merge;
        std::string text;
    };
    // A comma, a quote, an equals sign, a semicolon or a leading space puts the value in quotes,
    // and quotes inside are doubled: Say "hi" becomes "Say ""hi""". Hyphens need no quoting.
    // Entries sharing a component are joined by a plus sign, and a type without a known short form
    // is written as OID. and its number.
    const std::vector<Case> cases = {
        {{{"CN", "A123456789-00-TEST"}, {"C", "TW"}}, 0, "CN=A123456789-00-TEST, C=TW"},
        {{{"C", "TW"}, {"O", "Bank, Ltd."}, {"OU", "Say \"hi\""}}, 0, "C=TW, O=\"Bank, Ltd.\", OU=\"Say \"\"hi\"\"\""},
        {{{"OU", " padded"}, {"CN", "a=b"}, {"L", "x;y"}}, 0, "OU=\" padded\", CN=\"a=b\", L=\"x;y\""},
        {{{"O", "證券"}, {"CN", "One"}, {"OU", "Two"}}, -1, "O=證券, CN=One + OU=Two"}, // UTF-8
        {{{"ST", "Taipei"}, {"emailAddress", "a@b.c"}, {"1.2.3.4", "v"}}, 0, "S=Taipei, E=a@b.c, OID.1.2.3.4=v"},
    };
    for (const Case& c : cases) {
        X509_NAME* name = Name(c.parts, c.merge);
        EXPECT_EQ(certnames::X500Text(name), c.text);
        X509_NAME_free(name);
    }
}

TEST(CertNamesTest, SimpleDisplayNameFallsBackFromCnToOuToO) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> parts;
        std::string display;
    };
    // The type decides, not the position: in the first row CN comes last and still wins. The last
    // row has none of the three, and the locality is shown instead of an empty text.
    const std::vector<Case> cases = {
        {{{"C", "TW"}, {"O", "Org"}, {"OU", "Unit"}, {"CN", "Common"}}, "Common"},
        {{{"C", "TW"}, {"O", "Org"}, {"OU", "Unit"}}, "Unit"},
        {{{"C", "TW"}, {"O", "Org"}}, "Org"},
        {{{"L", "Taipei"}, {"C", "TW"}}, "Taipei"},
    };
    testpfx::Key key = testpfx::NewKey();
    for (const Case& c : cases) {
        testpfx::Cert cert(X509_new(), X509_free);
        X509_NAME* name = Name(c.parts);
        // OpenSSL stores a copy of the name, so the original can be freed at once.
        X509_set_subject_name(cert.get(), name);
        X509_NAME_free(name);
        EXPECT_EQ(certnames::SimpleDisplayName(cert.get()), c.display);
    }
}

TEST_F(CertMessageTest, ChainsRunThroughTheThreeStores) {
    // Adding to the root store asks the user and is refused when nobody answers, so this recorder
    // must be alive when the root is added further down.
    PromptRecorder yes(zel::IDYES);
    testpfx::Authority stranger{testpfx::KeyType::Rsa, "Issuing CA"}; // same name, other key
    CCertStore store;
    ASSERT_TRUE(store.Open(CCertStore::kCa));
    // The stranger goes in first, so a search that stopped at the first matching name would pick
    // the wrong issuer.
    ASSERT_TRUE(store.Add(testpfx::Der(stranger.cert.get()), CCertStore::AddMode::Always));
    ASSERT_TRUE(store.Add(testpfx::Der(issuing.cert.get()), CCertStore::AddMode::Always));
    // The root is not stored yet. The chain ends at the last issuer found and is returned as far
    // as it goes, not dropped.
    EXPECT_EQ(certchain::BuildChain(userDer), (std::vector<std::string>{userDer, testpfx::Der(issuing.cert.get())}));
    ASSERT_TRUE(store.Open(CCertStore::kRoot));
    ASSERT_TRUE(store.Add(testpfx::Der(root.cert.get()), CCertStore::AddMode::Always));
    // The same call now reaches the self-signed root, and the order stays leaf first.
    EXPECT_EQ(certchain::BuildChain(userDer), (std::vector<std::string>{userDer, testpfx::Der(issuing.cert.get()),
                                                                        testpfx::Der(root.cert.get())}));
    EXPECT_TRUE(certchain::BuildChain("junk").empty());
}

} // namespace
