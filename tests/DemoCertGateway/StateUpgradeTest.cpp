// A state folder an earlier gateway made: a CA whose certificates carry no CA kind, profiles of
// four users only, DEMO00023's initial certificate in issued/DEMO00023.pfx under the person id,
// and no PFX passwords in the credentials note. --init brings it up to date and keeps what it
// holds.

#include "DemoCertGatewayFixture.h"
#include "TestPfx.h"
#include "ZelCommon/files/FileBytes.h"
#include "ZelCommon/files/Profile.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509_vfy.h>

#include <filesystem>
#include <memory>

namespace {

constexpr const char* kOldProfiles = "[DEMO01]\nPersonId=A123456789\nBirthday=19800202\nMobiles=0912345678\n"
                                     "Emails=demo01@example.com\nCustType=STK\nCn=A123456789-00-20240001\n"
                                     "[DEMO00023]\nPersonId=B223456781\nBirthday=19851225\nMobiles=0933444555\n"
                                     "Emails=demo00023@example.com\nCustType=STK\nCn=B223456781-00-20240002\n"
                                     "[DEMO000052]\nPersonId=C123456782\nBirthday=19770315\nMobiles=0955666777\n"
                                     "Emails=demo000052@example.com\nCustType=FT\nCn=C123456782-00-20240003\n"
                                     "[DEMO000071]\nPersonId=D223456783\nBirthday=19900630\nMobiles=0977888999\n"
                                     "Emails=demo000071@example.com\nCustType=STK\nCn=D223456783-00-20240004\n";
constexpr const char* kAuthKey = "0123456789abcdef";

std::string KeyPem(EVP_PKEY* key) {
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    std::string pem(data, static_cast<size_t>(size));
    BIO_free(out);
    return pem;
}

testpfx::CertSpec Spec(const std::string& commonName, bool authority) {
    testpfx::CertSpec spec;
    spec.organization = "Demo Broker";
    spec.commonName = commonName;
    spec.authority = authority;
    spec.validDays = authority ? 3650 : 365;
    if (authority) spec.keyUsage = "critical,keyCertSign,cRLSign";
    return spec;
}

std::string Read(const std::string& path) {
    std::string bytes;
    CFileBytes::Read(path, bytes);
    return bytes;
}

// The old gateway's folder, laid into the broker's state before the gateway's --init.
struct OldState {
    testpfx::Identity root, issuing, user;

    OldState() {
        root.key = testpfx::NewKey(testpfx::KeyType::Rsa);
        root.cert = testpfx::MakeCert(root.key.get(), Spec("Demo Root CA", true), nullptr, nullptr);
        issuing.key = testpfx::NewKey(testpfx::KeyType::Rsa);
        issuing.cert = testpfx::MakeCert(issuing.key.get(), Spec("Demo Issuing CA", true), root.cert.get(),
                                         root.key.get());
        user.key = testpfx::NewKey(testpfx::KeyType::Rsa);
        testpfx::CertSpec spec = Spec("B223456781-00-20240002", false);
        spec.serial = {0x51, 0x4A, 0xAA, 0x81};
        user.cert = testpfx::MakeCert(user.key.get(), spec, issuing.cert.get(), issuing.key.get());
    }

    void Write(const std::string& state) const {
        const std::string folder = state + "/certgateway";
        std::filesystem::create_directories(folder + "/issued");
        std::filesystem::create_directories(folder + "/ca-authkeys");
        testpfx::WriteBytes(folder + "/root.key", KeyPem(root.key.get()));
        testpfx::WriteBytes(folder + "/root.pem", testpfx::Pem(root.cert.get()));
        testpfx::WriteBytes(folder + "/issuing.key", KeyPem(issuing.key.get()));
        testpfx::WriteBytes(folder + "/issuing.pem", testpfx::Pem(issuing.cert.get()));
        testpfx::WriteBytes(folder + "/profiles.ini", kOldProfiles);
        testpfx::WriteBytes(folder + "/ca-authkeys/A123456789-00-20240001", kAuthKey);
        testpfx::WriteBytes(folder + "/issued/DEMO00023.pfx",
                            testpfx::PfxBytes("B223456781", {&user}, {issuing.cert.get(), root.cert.get()}));
        QJsonObject record{{"certId", 1},
                           {"loginId", "DEMO00023"},
                           {"serial", "514AAA81"},
                           {"notBefore", 1700000000},
                           {"notAfter", 1900000000},
                           {"state", "0"},
                           {"certPath", ""},
                           {"der", QString::fromLatin1(testpfx::Base64(testpfx::Der(user.cert.get())))}};
        const QJsonObject list{{"lastId", 1}, {"certificates", QJsonArray{record}}};
        testpfx::WriteBytes(folder + "/certificates.json", QJsonDocument(list).toJson().toStdString());
    }
};

// The serials of the records, in order, for one user.
std::vector<std::string> Serials(const std::string& folder, const std::string& loginId) {
    std::vector<std::string> serials;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(Read(folder + "/certificates.json")));
    for (const QJsonValue& value : document["certificates"].toArray())
        if (value["loginId"].toString().toStdString() == loginId)
            serials.push_back(value["serial"].toString().toStdString());
    return serials;
}

testpfx::Cert FromPem(const std::string& pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
    testpfx::Cert cert(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr), X509_free);
    BIO_free(bio);
    return cert;
}

// Whether the certificate chains to the root through the issuing CA, signatures included.
bool Verifies(X509* leaf, const std::string& rootPem, const std::string& issuingPem) {
    const testpfx::Cert root = FromPem(rootPem), issuing = FromPem(issuingPem);
    X509_STORE* store = X509_STORE_new();
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    const bool ok = root && issuing && X509_STORE_add_cert(store, root.get()) == 1 &&
                    X509_STORE_add_cert(store, issuing.get()) == 1 &&
                    X509_STORE_CTX_init(context, store, leaf, nullptr) == 1 && X509_verify_cert(context) == 1;
    X509_STORE_CTX_free(context);
    X509_STORE_free(store);
    return ok;
}


} // namespace

TEST(StateUpgrade, AnOlderStateIsBroughtUpToDateAndKeepsWhatItHolds) {
    const OldState old;
    CDemoCertGatewayFixture gateway({}, [&](const std::string& state) { old.Write(state); });
    ASSERT_TRUE(gateway.Initialised()) << gateway.Output();
    const std::string folder = gateway.GatewayFolder();
    const std::string note = gateway.State() + "/demo-credentials.ini";

    // The CA keeps its keys; its certificates now carry their kind, so the users' CA files exist,
    // and what the old CA issued still verifies under them.
    EXPECT_EQ(Read(folder + "/root.key"), KeyPem(old.root.key.get()));
    EXPECT_EQ(Read(folder + "/issuing.key"), KeyPem(old.issuing.key.get()));
    EXPECT_FALSE(Read(folder + "/uqca/DEMO01/uqpca.cer").empty());
    EXPECT_FALSE(Read(folder + "/uqca/E123456784/uquca.cer").empty());
    EXPECT_TRUE(Verifies(old.user.cert.get(), Read(folder + "/root.pem"), Read(folder + "/issuing.pem")));
    EXPECT_EQ(Read(folder + "/ca-authkeys/A123456789-00-20240001"), kAuthKey);

    // The edited profile stays; the later demo user is added.
    const std::string profiles = folder + "/profiles.ini";
    EXPECT_EQ(CProfile::GetString(profiles, "DEMO01", "Birthday"), "19800202");
    EXPECT_EQ(CProfile::GetString(profiles, "E123456784", "PersonId"), "E123456784");

    // DEMO00023's certificate moves where the client looks, under a password of its own; no
    // second one is issued. The users without any get one.
    const std::string pfx = folder + "/issued/DEMO00023/Brelmont.pfx";
    EXPECT_FALSE(std::filesystem::exists(folder + "/issued/DEMO00023.pfx"));
    EXPECT_EQ(CProfile::GetString(note, "DEMO00023", "PfxFile"), pfx);
    const std::string password = CProfile::GetString(note, "DEMO00023", "PfxPassword");
    const testpfx::Cert moved = testpfx::OpenPfx(pfx, password);
    ASSERT_TRUE(moved);
    EXPECT_EQ(testpfx::Der(moved.get()), testpfx::Der(old.user.cert.get()));
    EXPECT_FALSE(testpfx::OpenPfx(pfx, "B223456781"));
    EXPECT_EQ(Serials(folder, "DEMO00023"), std::vector<std::string>{"514AAA81"});
    for (const char* login : {"DEMO000071", "E123456784"}) {
        EXPECT_EQ(Serials(folder, login).size(), 1u) << login;
        EXPECT_TRUE(testpfx::OpenPfx(CProfile::GetString(note, login, "PfxFile"), CProfile::GetString(note, login, "PfxPassword")))
            << login;
    }

    // A second --init finds nothing to change, and the gateway starts on the state.
    const std::string root = Read(folder + "/root.pem"), records = Read(folder + "/certificates.json"),
                      pfxBytes = Read(pfx);
    ASSERT_TRUE(gateway.Init()) << gateway.Output();
    EXPECT_EQ(Read(folder + "/root.pem"), root);
    EXPECT_EQ(Read(folder + "/certificates.json"), records);
    EXPECT_EQ(Read(pfx), pfxBytes);
    EXPECT_TRUE(gateway.Start()) << gateway.Output();
}
