// Structures that carry standard X.509 objects: the certificate file's entries and the
// certificates of a fetch reply.

#include "Codec/FileContents.h"
#include "Codec/Fill.h"
#include "Codec/Replies.h"
#include "DerSupport.h"
#include "TestPfx.h"

#include <openssl/objects.h>

#include <algorithm>

namespace {

using namespace ulmar::der;

// Checks the structures that embed whole X.509 certificates, using certificates made on the spot.
// One test fills a certificate file, encodes it, reads it back and compares every part with the
// source, then damages the embedded certificate. The other assembles a fetch reply by hand and
// decodes it, with and without its optional parts.
TEST(DerFilesTest, ACertificateFileKeepsItsEntriesWhole) {
    auto key = testpfx::NewKey();
    auto cert = testpfx::MakeCert(key.get(), "TW", "User", nullptr, nullptr);

    CertFileContent file;
    ASN1_ENUMERATED_set(file.fileType.get(), 3);
    auto entry = std::make_unique<CertEntry>();
    // A new entry already owns an empty name, which is freed before its pointer is overwritten.
    // The name, serial and certificate are duplicated because the entry releases its own copies.
    X509_NAME_free(entry->certId->issuer->d.directoryName);
    entry->certId->issuer->d.directoryName = X509_NAME_dup(X509_get_issuer_name(cert.get()));
    entry->certId->serialNumber.reset(ASN1_INTEGER_dup(X509_get0_serialNumber(cert.get())));
    ASN1_BIT_STRING_set_bit(entry->keyUsage.get(), 0, 1);
    ASN1_TIME_set_string(entry->validity->notBefore, "20240101000000Z");
    ASN1_TIME_set_string(entry->validity->notAfter, "20250101000000Z");
    entry->certificate.reset(X509_dup(cert.get()));
    file.entries->push_back(std::move(entry));

    const Octets bytes = EncodeToBytes(file);
    auto back = DecodeBytes<CertFileContent>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(StrText(back->tag.get()), "UqCeRfIl");
    EXPECT_EQ(ASN1_ENUMERATED_get(back->fileType.get()), 3);
    ASSERT_EQ(back->entries->size(), 1u);
    const CertEntry& read = *(*back->entries)[0];
    EXPECT_EQ(X509_cmp(read.certificate.get(), cert.get()), 0);
    EXPECT_EQ(read.certId->issuer->type, GEN_DIRNAME);
    EXPECT_EQ(X509_NAME_cmp(read.certId->issuer->d.directoryName, X509_get_issuer_name(cert.get())), 0);
    EXPECT_EQ(ASN1_INTEGER_cmp(read.certId->serialNumber.get(), X509_get0_serialNumber(cert.get())), 0);
    EXPECT_EQ(ASN1_BIT_STRING_get_bit(read.keyUsage.get(), 0), 1);
    EXPECT_EQ(StrText(read.validity->notAfter), "20250101000000Z");

    // A damaged certificate inside the file fails the whole decode.
    Octets damaged = bytes;
    // The certificate is found inside the file by its exact bytes, which works because the file
    // stores its encoding unchanged.
    const std::string certDer = testpfx::Der(cert.get());
    const Octets der(certDer.begin(), certDer.end());
    const auto at = std::search(damaged.begin(), damaged.end(), der.begin(), der.end());
    ASSERT_NE(at, damaged.end());
    // After a four-byte outer header, byte 4 is the inner SEQUENCE tag and byte 5 its length form.
    // Flipping turns 0x82 into 0x7D, a short length of 125 that no longer fits the content.
    at[5] ^= 0xFF; // inside the TBSCertificate's header
    EXPECT_FALSE(DecodeBytes<CertFileContent>(damaged));
}

TEST(DerFilesTest, AFetchReplyCarriesImplicitlyTaggedHashesAndCertificates) {
    auto key = testpfx::NewKey();
    auto first = testpfx::MakeCert(key.get(), "TW", "One", nullptr, nullptr);
    auto second = testpfx::MakeCert(key.get(), "TW", "Two", nullptr, nullptr);
    const std::string one = testpfx::Der(first.get()), two = testpfx::Der(second.get());
    const Octets info = Tlv(0x30, {Text(0x13, "UqDaGeTr"), X("02 01 01"), Tlv(0x30, {}), Tlv(0xA1, {X("02 01 09")})});
    // The tag A0 replaces the SEQUENCE tag of the hash list, so the algorithm follows directly
    // with no 30 in between. The certificates under A1 work alike, one after another.
    const Octets hashes = Tlv(0xA0, {X("30 09 06 05 2B 0E 03 02 1A 05 00")});
    const Octets certs = Tlv(0xA1, {Octets(one.begin(), one.end()), Octets(two.begin(), two.end())});

    auto reply = DecodeBytes<GetCertResponse>(Tlv(0x30, {info, hashes, certs}));
    ASSERT_TRUE(reply);
    EXPECT_EQ(ASN1_INTEGER_get(reply->info->serialNumber.get()), 9);
    EXPECT_FALSE(reply->info->subject);
    ASSERT_TRUE(reply->hashes);
    EXPECT_FALSE(reply->hashes->certHashes);
    ASSERT_TRUE(reply->certificates);
    ASSERT_EQ(reply->certificates->size(), 2u);
    // The two certificates share a key but differ in name, so comparing the second also proves the
    // order.
    EXPECT_EQ(X509_cmp((*reply->certificates)[1].get(), second.get()), 0);
    EXPECT_FALSE(reply->crls);

    // Only the info is required.
    auto bare = DecodeBytes<GetCertResponse>(Tlv(0x30, {info}));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->certificates);
}

} // namespace
