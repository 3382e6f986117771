// The toolkit's chain walk: trust inputs, each link check with the status it gives, loops,
// root-key announcements, dates; and single signatures.

#include "CertFixture.h"
#include "ToolkitEnv.h"

#include <openssl/sha.h>

namespace {

using certfixture::Der;
using certfixture::Extension;
using certfixture::SequenceOf;

// Builds small certificate chains and CRLs in memory, hands their DER to the toolkit and compares
// the status that comes back. The fixture makes a root, a CA under it and a user certificate under
// the CA; a test then swaps one link, CRL or trust input and leaves the rest. A replacement often
// reuses the name and key of the certificate it stands in for, so that signatures made earlier
// still fit and only the changed property decides the result. Trust is mostly given as the hash of
// a root's key, which also fits a reissued root.
const char* kBasicConstraints = "2.5.29.19";

// All five fields have one type, so a brace list in the wrong order still compiles. The order is
// certificate, pool, CRLs, key hashes, trusted certificates.
struct Inputs {
    Octets cert, pool, crls, hashes, trusted;
};

// An empty field goes to the toolkit as a null pointer with length 0, because data() of an empty
// vector need not be null.
int Verify(const Inputs& in) {
    auto data = [](const Octets& bytes) { return bytes.empty() ? nullptr : bytes.data(); };
    return CR_CertVerify(data(in.cert), static_cast<int>(in.cert.size()), data(in.pool), static_cast<int>(in.pool.size()),
                         data(in.crls), static_cast<int>(in.crls.size()), data(in.hashes),
                         static_cast<int>(in.hashes.size()), data(in.trusted), static_cast<int>(in.trusted.size()));
}

// The digest covers the public key structure, not the certificate, so two certificates over one
// key give the same 20 bytes. EachLinkIsChecked relies on this: the hash of m_root also fits
// strictRoot.
Octets KeyHash(X509* cert) {
    const Octets spki = certfixture::SpkiDer(cert);
    Octets digest(SHA_DIGEST_LENGTH);
    SHA1(spki.data(), spki.size(), digest.data());
    return digest;
}

testpfx::CertSpec Authority(const std::string& name, const std::string& keyUsage = "critical,keyCertSign,cRLSign") {
    testpfx::CertSpec spec;
    spec.commonName = name;
    spec.authority = true;
    spec.keyUsage = keyUsage;
    return spec;
}

// Members are built in the order they are declared, so each key must stand before the certificate
// that uses it, and each issuer before what it issues.
class CertVerifyTest : public ToolkitTest {
protected:
    testpfx::Key m_rootKey = testpfx::NewKey(), m_caKey = testpfx::NewKey(), m_userKey = testpfx::NewKey();
    testpfx::Cert m_root = testpfx::MakeCert(m_rootKey.get(), Authority("Root"), nullptr, nullptr);
    testpfx::Cert m_ca = testpfx::MakeCert(m_caKey.get(), Authority("CA"), m_root.get(), m_rootKey.get());
    testpfx::Cert m_user = testpfx::MakeCert(m_userKey.get(), testpfx::UserSpec("A123456789"), m_ca.get(), m_caKey.get());
    Octets Pool() { return SequenceOf({Der(m_ca.get()), Der(m_root.get())}); }
};

TEST_F(CertVerifyTest, TrustComesFromACertificateOrAKeyHash) {
    // A self-signed root is its own issuer and needs no pool. Here the trusted input is one bare
    // certificate; a later case passes a SEQUENCE.
    EXPECT_EQ(Verify({Der(m_root.get()), {}, {}, {}, Der(m_root.get())}), 0);
    EXPECT_EQ(Verify({Der(m_user.get()), Pool(), {}, KeyHash(m_root.get()), {}}), 0);
    // Key hashes: any of several, the count rounded down.
    Octets hashes = Octets(20, 0x01);
    // The input is 20 + 20 + 1 = 41 bytes, which makes two whole hashes. The second one matches,
    // and the odd last byte must not disturb the result.
    const Octets root = KeyHash(m_root.get());
    hashes.insert(hashes.end(), root.begin(), root.end());
    hashes.push_back(0x02);
    EXPECT_EQ(Verify({Der(m_user.get()), Pool(), {}, hashes, {}}), 0);
    EXPECT_EQ(Verify({Der(m_user.get()), Pool(), {}, {}, SequenceOf({Der(m_root.get())})}), 0);
    EXPECT_EQ(Verify({Der(m_user.get()), Pool(), {}, {}, {}}), ULMAR_ERR_ROOT_NOT_ANNOUNCED);
    // Trusted itself, with its issuer missing.
    EXPECT_EQ(Verify({Der(m_user.get()), {}, {}, {}, Der(m_user.get())}), 0);
    // No issuer can be found here. With the full pool and no trust the walk does reach a root, and
    // the status is a different one.
    EXPECT_EQ(Verify({Der(m_user.get()), {}, {}, {}, {}}), ULMAR_ERR_NO_ISSUER);
    // A CA reached and trusted midway.
    EXPECT_EQ(Verify({Der(m_user.get()), Der(m_ca.get()), {}, KeyHash(m_ca.get()), {}}), 0);
}

TEST_F(CertVerifyTest, RevocationIsCheckedAgainstTheIssuersCrls) {
    const std::time_t now = std::time(nullptr) - 60;
    const Octets userRevoked = Der(certfixture::MakeCrl(m_ca.get(), m_caKey.get(), {1, X509_get0_serialNumber(m_user.get())->data[0]}, now).get());
    const Octets caRevoked = Der(certfixture::MakeCrl(m_root.get(), m_rootKey.get(), {ASN1_INTEGER_get(X509_get0_serialNumber(m_ca.get()))}, now).get());
    const Octets trust = KeyHash(m_root.get());
    // The CRLs above take the user's serial from its first content byte, which is the whole number
    // only while the serial is one byte long.
    ASSERT_EQ(X509_get0_serialNumber(m_user.get())->length, 1);
    EXPECT_EQ(Verify({Der(m_user.get()), Pool(), userRevoked, trust, {}}), ULMAR_ERR_REVOKED);
    EXPECT_EQ(Verify({Der(m_user.get()), Pool(), SequenceOf({caRevoked}), trust, {}}), ULMAR_ERR_CA_REVOKED);
    // A CRL that the CA did not sign does not count.
    const Octets forged = Der(certfixture::MakeCrl(m_ca.get(), m_userKey.get(), {X509_get0_serialNumber(m_user.get())->data[0]}, now).get());
    EXPECT_EQ(Verify({Der(m_user.get()), Pool(), forged, trust, {}}), 0);
    // The root in its own CRL.
    const Octets rootRevoked = Der(certfixture::MakeCrl(m_root.get(), m_rootKey.get(), {ASN1_INTEGER_get(X509_get0_serialNumber(m_root.get()))}, now).get());
    // The root issued itself, so its own CRL applies to it. The status is the one for a CA,
    // although the root is the very certificate being verified.
    EXPECT_EQ(Verify({Der(m_root.get()), {}, rootRevoked, trust, {}}), ULMAR_ERR_CA_REVOKED);

    // A CA without CRL signing: its CRLs are not consulted; without certificate signing: 76.
    auto noCrlSign = testpfx::MakeCert(m_caKey.get(), Authority("CA", "critical,keyCertSign"), m_root.get(), m_rootKey.get());
    // This CA has the name and key of m_ca, so the signatures on the user and on the CRL still
    // fit. Only the usage differs, and the revoked user passes.
    const Octets pool = SequenceOf({Der(noCrlSign.get()), Der(m_root.get())});
    EXPECT_EQ(Verify({Der(m_user.get()), pool, userRevoked, trust, {}}), 0);
    auto noCertSign = testpfx::MakeCert(m_caKey.get(), Authority("CA", "critical,cRLSign"), m_root.get(), m_rootKey.get());
    EXPECT_EQ(Verify({Der(m_user.get()), SequenceOf({Der(noCertSign.get()), Der(m_root.get())}), {}, trust, {}}),
              ULMAR_ERR_NO_CERT_SIGN);
}

TEST_F(CertVerifyTest, EachLinkIsChecked) {
    const Octets trust = KeyHash(m_root.get());
    // Issued before its CA existed.
    testpfx::CertSpec early = testpfx::UserSpec("B1");
    early.validFromDays = -2;
    auto earlyUser = testpfx::MakeCert(m_userKey.get(), early, m_ca.get(), m_caKey.get());
    EXPECT_EQ(Verify({Der(earlyUser.get()), Pool(), {}, trust, {}}), ULMAR_ERR_VALIDITY_NESTING);

    // A root allowing no CA below it.
    testpfx::CertSpec rootSpec = Authority("Root");
    // The basic constraints come from the hand-written extension instead: a CA with path length 0.
    // In root, CA, user there is one CA below the root, which is too many; in root, user there is
    // none.
    rootSpec.authority = false;
    auto strictRoot = certfixture::Make(m_rootKey.get(), rootSpec, {{kBasicConstraints, X("30 06 01 01 FF 02 01 00"), true}});
    auto caUnderStrict = testpfx::MakeCert(m_caKey.get(), Authority("CA"), strictRoot.get(), m_rootKey.get());
    auto userUnderStrict = testpfx::MakeCert(m_userKey.get(), testpfx::UserSpec("C1"), caUnderStrict.get(), m_caKey.get());
    EXPECT_EQ(Verify({Der(userUnderStrict.get()), SequenceOf({Der(caUnderStrict.get()), Der(strictRoot.get())}), {}, trust, {}}),
              ULMAR_ERR_BASIC_CONSTRAINTS);
    // The same root directly over the user is fine.
    auto userUnderRoot = testpfx::MakeCert(m_userKey.get(), testpfx::UserSpec("C2"), strictRoot.get(), m_rootKey.get());
    EXPECT_EQ(Verify({Der(userUnderRoot.get()), Der(strictRoot.get()), {}, trust, {}}), 0);

    // The CA's private key was to be used only in 2020.
    testpfx::CertSpec periodSpec = Authority("CA");
    // The CA keeps its name and key, so the user's signature still fits and the usage period is
    // what fails.
    auto periodCa = certfixture::Make(m_caKey.get(), periodSpec,
                                      {{"2.5.29.16", Tlv(0x30, {Text(0x80, "20200101000000Z"), Text(0x81, "20201231000000Z")})}},
                                      m_root.get(), m_rootKey.get());
    EXPECT_EQ(Verify({Der(m_user.get()), SequenceOf({Der(periodCa.get()), Der(m_root.get())}), {}, trust, {}}),
              ULMAR_ERR_KEY_USAGE_PERIOD);

    // An authority key identifier naming the issuer certificate by its issuer and serial.
    unsigned char* rootName = nullptr;
    // Given a null pointer, i2d allocates the buffer itself, so the bytes are copied out and the
    // buffer is released with OPENSSL_free.
    const int rootNameLength = i2d_X509_NAME(X509_get_subject_name(m_root.get()), &rootName);
    const Octets issuerName(rootName, rootName + rootNameLength);
    OPENSSL_free(rootName);
    const auto byKeyId = [&](const Octets& serial) {
        // This form of identifier names the issuer's certificate by who issued that one, so the
        // name is the root's while the serial is the CA's own.
        return certfixture::Make(m_userKey.get(), testpfx::UserSpec("E1"),
                                 {{"2.5.29.35", Tlv(0x30, {Tlv(0xA1, {Tlv(0xA4, {issuerName})}), Tlv(0x82, {serial})})}},
                                 m_ca.get(), m_caKey.get());
    };
    const ASN1_INTEGER* caSerial = X509_get0_serialNumber(m_ca.get());
    Octets serial(caSerial->data, caSerial->data + caSerial->length);
    // In DER a positive serial whose first byte has its top bit set takes a zero byte before it.
    if (!serial.empty() && (serial[0] & 0x80)) serial.insert(serial.begin(), 0x00);
    auto named = byKeyId(serial);
    EXPECT_EQ(Verify({Der(named.get()), Pool(), {}, trust, {}}), 0);
    auto misnamed = byKeyId(X("7F 7F"));
    // The CA's key did sign this certificate. The identifier alone points elsewhere, and that
    // gives the same status as a signature that does not fit.
    EXPECT_EQ(Verify({Der(misnamed.get()), Pool(), {}, trust, {}}), ULMAR_ERR_CHAIN_SIGNATURE);

    // An issuer by name whose key did not sign: 78.
    auto impostor = testpfx::MakeCert(m_userKey.get(), Authority("CA"), m_root.get(), m_rootKey.get());
    EXPECT_EQ(Verify({Der(m_user.get()), SequenceOf({Der(impostor.get()), Der(m_root.get())}), {}, trust, {}}),
              ULMAR_ERR_CHAIN_SIGNATURE);
}

TEST_F(CertVerifyTest, AChainThatLoopsEnds) {
    // Two CAs that issued each other.
    auto a = testpfx::MakeCert(m_caKey.get(), Authority("A"), nullptr, nullptr);
    // The self-signed A serves only to issue B and stays out of the pool. Its name and key are
    // those of aByB, so the walk can go from the user to aByB, to B and back to aByB. No
    // self-signed certificate ends it, hence the missing issuer.
    auto b = testpfx::MakeCert(m_rootKey.get(), Authority("B"), a.get(), m_caKey.get());
    auto aByB = testpfx::MakeCert(m_caKey.get(), Authority("A"), b.get(), m_rootKey.get());
    auto user = testpfx::MakeCert(m_userKey.get(), testpfx::UserSpec("D1"), aByB.get(), m_caKey.get());
    EXPECT_EQ(Verify({Der(user.get()), SequenceOf({Der(aByB.get()), Der(b.get())}), {}, {}, {}}), ULMAR_ERR_NO_ISSUER);
}

TEST_F(CertVerifyTest, ARootCanVouchForAnotherRootsKey) {
    // The new root announces the old root's key; only the new root is trusted.
    const Octets oldKey = KeyHash(m_root.get());
    // The extension holds a PKCS #7 digest structure whose last field is the announced value: the
    // same 20 bytes that KeyHash gives for the old root.
    const Extension announcement{"2.16.886.3.1.1.7.0",
                                 Tlv(0x30, {Tlv(0x30, {X("02 01 00 30 09 06 05 2B 0E 03 02 1A 05 00"),
                                                       Tlv(0x30, {X("06 09 2A 86 48 86 F7 0D 01 07 01")}),
                                                       Tlv(0x04, {oldKey})})})};
    testpfx::Key newKey = testpfx::NewKey();
    auto newRoot = certfixture::Make(newKey.get(), Authority("Root 2"), {announcement});
    // The user's chain ends at the old root, and the new root signs nothing in it. It only has to
    // be in the pool and be trusted itself for its announcement to count.
    const Octets pool = SequenceOf({Der(m_ca.get()), Der(m_root.get()), Der(newRoot.get())});
    EXPECT_EQ(Verify({Der(m_user.get()), pool, {}, KeyHash(newRoot.get()), {}}), 0);
    EXPECT_EQ(Verify({Der(m_user.get()), pool, {}, {}, {}}), ULMAR_ERR_ROOT_NOT_ANNOUNCED);
}

TEST_F(CertVerifyTest, TheDatesOfTheCertificateComeLast) {
    testpfx::CertSpec expired = Authority("Old");
    // Both certificates of this test are self-signed and trusted, so nothing but their dates is
    // left to fail.
    expired.validFromDays = -40;
    auto old = testpfx::MakeCert(m_rootKey.get(), expired, nullptr, nullptr);
    EXPECT_EQ(Verify({Der(old.get()), {}, {}, {}, Der(old.get())}), ULMAR_ERR_EXPIRED);
    testpfx::CertSpec future = Authority("New");
    future.validFromDays = 2;
    auto later = testpfx::MakeCert(m_rootKey.get(), future, nullptr, nullptr);
    EXPECT_EQ(Verify({Der(later.get()), {}, {}, {}, Der(later.get())}), ULMAR_ERR_NOT_YET_VALID);

    EXPECT_EQ(Verify({Octets{0x30, 0x00}, {}, {}, {}, {}}), ULMAR_ERR_DECODE);
    // The pool is a well-formed SEQUENCE, but it holds an INTEGER where a certificate belongs.
    // That fails the whole call; the entry is not skipped.
    EXPECT_EQ(Verify({Der(m_user.get()), Octets{0x30, 0x03, 0x02, 0x01, 0x01}, {}, {}, {}}), ULMAR_ERR_DECODE);
    // Without a certificate the toolkit gets a null pointer, which is reported as a bad argument
    // and not as a decoding failure.
    EXPECT_EQ(Verify({{}, {}, {}, {}, {}}), ULMAR_ERR_ARGUMENT);
}

TEST_F(CertVerifyTest, OneSignatureUnderAGivenKey) {
    X509_REQ* request = X509_REQ_new();
    X509_REQ_set_pubkey(request, m_userKey.get());
    X509_REQ_sign(request, m_userKey.get(), EVP_sha256());
    unsigned char* der = nullptr;
    const int length = i2d_X509_REQ(request, &der);
    const Octets requestDer(der, der + length);
    OPENSSL_free(der);
    X509_REQ_free(request);
    const Octets userKey = certfixture::SpkiDer(m_user.get());
    const Octets caKey = certfixture::SpkiDer(m_ca.get());
    // One call takes a request, a certificate or a CRL, with no argument telling which. The key is
    // a bare public key structure, so no chain, trust or date input is involved.
    const auto verify = [](const Octets& data, const Octets& key) {
        return CR_X509Verify(data.data(), static_cast<int>(data.size()), key.data(), static_cast<int>(key.size()));
    };
    EXPECT_EQ(verify(requestDer, userKey), 0);
    EXPECT_EQ(verify(Der(m_user.get()), caKey), 0);
    // The user's certificate carries the CA's signature, so its own key must not verify it. The
    // request above is the opposite case, signed with the key it contains.
    EXPECT_EQ(verify(Der(m_user.get()), userKey), ULMAR_ERR_VERIFY);
    const Octets crl = Der(certfixture::MakeCrl(m_ca.get(), m_caKey.get(), {5}, std::time(nullptr)).get());
    EXPECT_EQ(verify(crl, caKey), 0);
    EXPECT_EQ(verify(Octets{0x30, 0x00}, caKey), ULMAR_ERR_DECODE);
    EXPECT_EQ(verify(crl, Octets{0x30, 0x00}), ULMAR_ERR_DECODE);
}

} // namespace
