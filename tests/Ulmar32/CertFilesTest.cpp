// The toolkit's certificate and CRL files: a CA chain split into the files of the two CA kinds,
// merged back, and the user's own certificate file.

#include "CertFixture.h"
#include "Codec/FileContents.h"
#include "Frame.h"
#include "ToolkitEnv.h"

#include <cstring>

namespace {

using certfixture::Der;
using certfixture::NamedBits;
using certfixture::OtherName;
using certfixture::SequenceOf;
using namespace ulmar::der;

const Octets kNoIds;

// A certificate of the given kind flags and key usage, signed by the issuer (or itself).
testpfx::Cert MakeKind(EVP_PKEY* key, const std::string& name, unsigned int kindFlags, const std::string& keyUsage,
                       X509* issuer = nullptr, EVP_PKEY* issuerKey = nullptr) {
    testpfx::CertSpec spec;
    spec.commonName = name;
    spec.organization = "Org";
    spec.keyUsage = keyUsage;
    return certfixture::Make(key, spec, {OtherName(kNoIds, NamedBits(kindFlags), name + " bmp")}, issuer, issuerKey);
}

// A root of kind 7, a CA of kind 6 under it, a user under that, and CRLs of both CAs.
struct CaChain {
    testpfx::Key rootKey = testpfx::NewKey();
    testpfx::Key caKey = testpfx::NewKey();
    testpfx::Key userKey = testpfx::NewKey();
    testpfx::Cert root = MakeKind(rootKey.get(), "Root CA", 0x80, "critical,keyCertSign,cRLSign");
    testpfx::Cert ca = MakeKind(caKey.get(), "User CA", 0x40, "critical,keyCertSign,cRLSign", root.get(), rootKey.get());
    testpfx::Cert user = MakeKind(userKey.get(), "User", 0x03, "critical,digitalSignature", ca.get(), caKey.get());
    certfixture::Crl rootCrl = certfixture::MakeCrl(root.get(), rootKey.get(), {5}, std::time(nullptr) - 60);
    certfixture::Crl rootCrlLater = certfixture::MakeCrl(root.get(), rootKey.get(), {5, 6}, std::time(nullptr));
    certfixture::Crl caCrl = certfixture::MakeCrl(ca.get(), caKey.get(), {}, std::time(nullptr));
};

const CaChain& Chain() {
    static const CaChain chain;
    return chain;
}

const unsigned char* Data(const Octets& bytes) { return bytes.empty() ? nullptr : bytes.data(); }
int Length(const Octets& bytes) { return static_cast<int>(bytes.size()); }

struct SplitFiles {
    int status = -1;
    Octets certFile7, certFile6, crlFile7, crlFile6;
};

SplitFiles Split(const Octets& certs, const Octets& crls) {
    unsigned char* buffers[4];
    int lengths[4] = {-1, -1, -1, -1};
    SplitFiles files;
    files.status = CR_GenCertCrlFile(Data(certs), Length(certs), Data(crls), Length(crls), &buffers[0], &lengths[0],
                                     &buffers[1], &lengths[1], &buffers[2], &lengths[2], &buffers[3], &lengths[3]);
    Octets* outputs[] = {&files.certFile7, &files.certFile6, &files.crlFile7, &files.crlFile6};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buffers[i] == nullptr, lengths[i] == 0) << i;
        *outputs[i] = Take(buffers[i], lengths[i]);
    }
    return files;
}

struct Merged {
    int status = -1;
    Octets certs, crls;
};

Merged Merge(const Octets& certFileA, const Octets& certFileB, const Octets& crlFileA, const Octets& crlFileB,
             NameRecord* subjectA = nullptr, NameRecord* subjectB = nullptr) {
    unsigned char* certs = reinterpret_cast<unsigned char*>(1);
    unsigned char* crls = reinterpret_cast<unsigned char*>(1);
    int certsLength = -1, crlsLength = -1;
    Merged merged;
    merged.status = CR_ParseCertCrlFile2(Data(certFileA), Length(certFileA), Data(certFileB), Length(certFileB),
                                         Data(crlFileA), Length(crlFileA), Data(crlFileB), Length(crlFileB), subjectA,
                                         subjectB, &certs, &certsLength, &crls, &crlsLength);
    EXPECT_TRUE((certs == nullptr) == (certsLength == 0) && (crls == nullptr) == (crlsLength == 0));
    merged.certs = Take(certs, certsLength);
    merged.crls = Take(crls, crlsLength);
    return merged;
}

std::string Text(const Str& member) { return StrText(member.get()); }

TEST(CertFilesTest, AChainSplitsIntoTheFilesOfTheTwoCaKinds) {
    const CaChain& chain = Chain();
    const SplitFiles files =
        Split(SequenceOf({Der(chain.user.get()), Der(chain.ca.get()), Der(chain.root.get())}),
              SequenceOf({Der(chain.caCrl.get()), Der(chain.rootCrl.get()), Der(chain.rootCrlLater.get())}));
    ASSERT_EQ(files.status, ULMAR_OK);

    auto rootFile = DecodeBytes<CertFileContent>(files.certFile7);
    ASSERT_TRUE(rootFile);
    EXPECT_EQ(Text(rootFile->tag), "UqCeRfIl");
    EXPECT_EQ(ASN1_ENUMERATED_get(rootFile->fileType.get()), 7);
    EXPECT_EQ(Text(rootFile->subject->commonName), "Root CA");
    EXPECT_EQ(Text(rootFile->subject->organizationName), "Org");
    EXPECT_EQ(Text(rootFile->subject->countryName), "TW");
    ASSERT_TRUE(rootFile->subjectBmp->commonName);
    EXPECT_EQ(Octets(ASN1_STRING_get0_data(rootFile->subjectBmp->commonName.get()),
                     ASN1_STRING_get0_data(rootFile->subjectBmp->commonName.get()) + 2 * 11),
              certfixture::Bmp("Root CA bmp"));
    ASSERT_EQ(rootFile->entries->size(), 1u);
    const CertEntry& entry = *(*rootFile->entries)[0];
    EXPECT_EQ(Der(entry.certificate.get()), Der(chain.root.get()));
    EXPECT_EQ(ASN1_INTEGER_cmp(entry.certId->serialNumber.get(), X509_get0_serialNumber(chain.root.get())), 0);
    EXPECT_EQ(X509_NAME_cmp(entry.certId->issuer->d.directoryName, X509_get_issuer_name(chain.root.get())), 0);
    EXPECT_EQ(ulmar::BitStringToMask(entry.keyUsage.get()), 32u | 64u);
    EXPECT_EQ(ASN1_TIME_compare(entry.validity->notAfter, X509_get0_notAfter(chain.root.get())), 0);

    auto caFile = DecodeBytes<CertFileContent>(files.certFile6);
    ASSERT_TRUE(caFile);
    EXPECT_EQ(ASN1_ENUMERATED_get(caFile->fileType.get()), 6);
    ASSERT_EQ(caFile->entries->size(), 1u); // the user's certificate is dropped
    EXPECT_EQ(Der((*caFile->entries)[0]->certificate.get()), Der(chain.ca.get()));

    // Each CRL file holds the first CRL of its CA.
    auto rootCrlFile = DecodeBytes<CrlFileContent>(files.crlFile7);
    ASSERT_TRUE(rootCrlFile);
    EXPECT_EQ(Text(rootCrlFile->tag), "UqCrLfIl");
    EXPECT_EQ(ASN1_ENUMERATED_get(rootCrlFile->fileType.get()), 7);
    EXPECT_EQ(Text(rootCrlFile->issuer->commonName), "Root CA");
    EXPECT_EQ(Der(rootCrlFile->entry->crl.get()), Der(chain.rootCrl.get()));
    EXPECT_EQ(ASN1_TIME_compare(rootCrlFile->entry->thisUpdate.get(), X509_CRL_get0_lastUpdate(chain.rootCrl.get())), 0);
    EXPECT_EQ(ASN1_TIME_compare(rootCrlFile->entry->nextUpdate.get(), X509_CRL_get0_nextUpdate(chain.rootCrl.get())), 0);
    auto caCrlFile = DecodeBytes<CrlFileContent>(files.crlFile6);
    ASSERT_TRUE(caCrlFile);
    EXPECT_EQ(Der(caCrlFile->entry->crl.get()), Der(chain.caCrl.get()));
}

TEST(CertFilesTest, OnlyTheKindsAndCrlsThatAreThereMakeFiles) {
    const CaChain& chain = Chain();
    const SplitFiles rootOnly = Split(Der(chain.root.get()), Der(chain.rootCrl.get()));
    ASSERT_EQ(rootOnly.status, ULMAR_OK);
    auto rootFile = DecodeBytes<CertFileContent>(rootOnly.certFile7);
    ASSERT_TRUE(rootFile);
    EXPECT_EQ(rootFile->entries->size(), 1u);
    EXPECT_FALSE(rootOnly.crlFile7.empty());
    EXPECT_TRUE(rootOnly.certFile6.empty() && rootOnly.crlFile6.empty());

    // A CRL of another issuer, a user certificate alone, undecodable lists: nothing.
    const SplitFiles otherCrl = Split(Der(chain.root.get()), Der(chain.caCrl.get()));
    EXPECT_TRUE(!otherCrl.certFile7.empty() && otherCrl.crlFile7.empty() && otherCrl.crlFile6.empty());
    for (const SplitFiles& none : {Split(Der(chain.user.get()), Der(chain.caCrl.get())), Split(X("30 03 02 01 05"), X("04 00")), Split({}, {})}) {
        EXPECT_EQ(none.status, ULMAR_OK);
        EXPECT_TRUE(none.certFile7.empty() && none.certFile6.empty() && none.crlFile7.empty() && none.crlFile6.empty());
    }

    unsigned char* buffer = nullptr;
    int length = 0;
    EXPECT_EQ(CR_GenCertCrlFile(nullptr, 0, nullptr, 0, &buffer, &length, &buffer, &length, &buffer, &length, nullptr,
                                &length),
              ULMAR_ERR_ARGUMENT);
}

TEST(CertFilesTest, TheFilesMergeBackFileBFirst) {
    const CaChain& chain = Chain();
    const SplitFiles files = Split(SequenceOf({Der(chain.root.get()), Der(chain.ca.get())}),
                                   SequenceOf({Der(chain.rootCrl.get()), Der(chain.caCrl.get())}));
    NameRecord subjectA, subjectB;
    std::memset(&subjectA, 'x', sizeof subjectA);
    std::memset(&subjectB, 'x', sizeof subjectB);
    const Merged merged = Merge(files.certFile7, files.certFile6, files.crlFile7, files.crlFile6, &subjectA, &subjectB);
    ASSERT_EQ(merged.status, ULMAR_OK);
    EXPECT_EQ(merged.certs, SequenceOf({Der(chain.ca.get()), Der(chain.root.get())}));
    EXPECT_EQ(merged.crls, SequenceOf({Der(chain.rootCrl.get()), Der(chain.caCrl.get())}));
    EXPECT_STREQ(subjectA.commonName, "Root CA");
    EXPECT_STREQ(subjectB.commonName, "User CA");
    EXPECT_STREQ(subjectB.country, "TW");
    EXPECT_EQ(subjectB.text[0], '\0'); // cleared first

    // Only CRL file B; nothing at all; an undecodable certificate file is skipped.
    const Merged crlOnly = Merge({}, {}, {}, files.crlFile6);
    EXPECT_EQ(crlOnly.status, ULMAR_OK);
    EXPECT_TRUE(crlOnly.certs.empty());
    EXPECT_EQ(crlOnly.crls, SequenceOf({Der(chain.caCrl.get())}));
    const Merged nothing = Merge({}, {}, {}, {});
    EXPECT_EQ(nothing.status, ULMAR_OK);
    EXPECT_TRUE(nothing.certs.empty());
    EXPECT_EQ(nothing.crls, X("30 00"));
    const Merged skipped = Merge(X("30 03 02 01 05"), files.certFile6, {}, {});
    EXPECT_EQ(skipped.certs, SequenceOf({Der(chain.ca.get())}));

    unsigned char* crls = nullptr;
    int crlsLength = 0;
    EXPECT_EQ(CR_ParseCertCrlFile(nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, &crls, &crlsLength),
              ULMAR_ERR_ARGUMENT);
    unsigned char* certs = nullptr;
    int certsLength = 0;
    EXPECT_EQ(CR_ParseCertCrlFile(nullptr, 0, nullptr, 0, Data(files.crlFile7), Length(files.crlFile7), nullptr, 0,
                                  &certs, &certsLength, &crls, &crlsLength),
              ULMAR_OK);
    EXPECT_EQ(Take(crls, crlsLength), SequenceOf({Der(chain.rootCrl.get())}));
    EXPECT_EQ(certs, nullptr);
}

Octets GenCertFile(const Octets& first, const Octets& second, int expected = ULMAR_OK) {
    unsigned char* file = reinterpret_cast<unsigned char*>(1);
    int length = -1;
    EXPECT_EQ(CR_GenCertFile(Data(first), Length(first), Data(second), Length(second), &file, &length), expected);
    return Take(file, length);
}

TEST(CertFilesTest, AUserCertificateFileTakesItsTypeFromTheLowestUserKindBit) {
    const CaChain& chain = Chain();
    const struct {
        unsigned int kindFlags;
        long fileType;
    } cases[] = {{0x06, 1}, {0x00, 4}, {0x01, 0}, {0x08, 3}, {0xC0, 4}};
    for (const auto& c : cases) {
        testpfx::Key key = testpfx::NewKey();
        testpfx::Cert cert = MakeKind(key.get(), "User", c.kindFlags, "digitalSignature", chain.ca.get(), chain.caKey.get());
        auto file = DecodeBytes<CertFileContent>(GenCertFile(Der(cert.get()), {}));
        ASSERT_TRUE(file) << c.kindFlags;
        EXPECT_EQ(ASN1_ENUMERATED_get(file->fileType.get()), c.fileType) << c.kindFlags;
        EXPECT_EQ(Text(file->subject->commonName), "User");
    }
    // The second certificate joins; the file keeps the first one's type and names.
    auto pair = DecodeBytes<CertFileContent>(GenCertFile(Der(chain.user.get()), Der(chain.ca.get())));
    ASSERT_TRUE(pair);
    EXPECT_EQ(ASN1_ENUMERATED_get(pair->fileType.get()), 0);
    ASSERT_EQ(pair->entries->size(), 2u);
    EXPECT_EQ(Der((*pair->entries)[1]->certificate.get()), Der(chain.ca.get()));
    auto junkSecond = DecodeBytes<CertFileContent>(GenCertFile(Der(chain.user.get()), X("30 00")));
    ASSERT_TRUE(junkSecond);
    EXPECT_EQ(junkSecond->entries->size(), 1u);

    EXPECT_TRUE(GenCertFile(X("30 03 02 01 05"), {}, ULMAR_ERR_DECODE).empty());
    EXPECT_TRUE(GenCertFile({}, Der(chain.user.get()), ULMAR_ERR_ARGUMENT).empty());
}

TEST(CertFilesTest, ReadingAUserCertificateFileFindsTheFirstOfEachUsage) {
    const CaChain& chain = Chain();
    testpfx::Key keys[3] = {testpfx::NewKey(), testpfx::NewKey(), testpfx::NewKey()};
    testpfx::Cert signing1 = MakeKind(keys[0].get(), "Sign1", 1, "digitalSignature", chain.ca.get(), chain.caKey.get());
    testpfx::Cert signing2 = MakeKind(keys[1].get(), "Sign2", 1, "digitalSignature", chain.ca.get(), chain.caKey.get());
    testpfx::Cert encrypting = MakeKind(keys[2].get(), "Enc", 1, "keyEncipherment", chain.ca.get(), chain.caKey.get());

    auto read = [](const Octets& file, bool wantSignature, bool wantEncryption, Octets& signature, Octets& encryption) {
        unsigned char *sig = nullptr, *enc = nullptr;
        int sigLength = 0, encLength = 0;
        const int status = CR_ParseCertFile(Data(file), Length(file), wantSignature ? &sig : nullptr,
                                            wantSignature ? &sigLength : nullptr, wantEncryption ? &enc : nullptr,
                                            wantEncryption ? &encLength : nullptr);
        signature = Take(sig, sigLength);
        encryption = Take(enc, encLength);
        return status;
    };
    Octets signature, encryption;
    const Octets twoSigning = GenCertFile(Der(signing1.get()), Der(signing2.get()));
    ASSERT_EQ(read(twoSigning, true, true, signature, encryption), ULMAR_OK);
    EXPECT_EQ(signature, Der(signing1.get()));
    EXPECT_TRUE(encryption.empty());

    const Octets pair = GenCertFile(Der(encrypting.get()), Der(signing2.get()));
    ASSERT_EQ(read(pair, true, true, signature, encryption), ULMAR_OK);
    EXPECT_EQ(signature, Der(signing2.get()));
    EXPECT_EQ(encryption, Der(encrypting.get()));
    ASSERT_EQ(read(pair, false, true, signature, encryption), ULMAR_OK);
    EXPECT_TRUE(signature.empty());
    EXPECT_EQ(encryption, Der(encrypting.get()));

    EXPECT_EQ(read(X("30 03 02 01 05"), true, true, signature, encryption), ULMAR_ERR_DECODE);
    EXPECT_EQ(read({}, true, true, signature, encryption), ULMAR_ERR_ARGUMENT);
}

} // namespace
