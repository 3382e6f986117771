// The certificate wrapper's texts, checked against the openssl command where it prints them.

#include "ShellRun.h"
#include "TempDir.h"
#include "TestPfx.h"
#include "BRDurododideATL/CertInfo.h"
#include "ZelCommon/UtilLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <sstream>

namespace {

using testpfx::Authority;
using testpfx::CertSpec;

// Local time in a zone that is not UTC, so that the conversion shows.
class CertInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (tz)
            m_tz = tz;
        ::setenv("TZ", "Asia/Taipei", 1);
        ::tzset();
    }
    void TearDown() override {
        m_hadTz ? ::setenv("TZ", m_tz.c_str(), 1) : ::unsetenv("TZ");
        ::tzset();
    }

    // "key=value" lines of `openssl x509 -noout -serial -fingerprint -sha1 -dates`.
    std::map<std::string, std::string> OpenSslTexts(X509* cert) {
        const std::string file = m_dir.Write("cert.der", testpfx::Der(cert)).string();
        const ShellResult run = ShellRun("openssl x509 -inform DER -in " + file + " -noout -serial -fingerprint -sha1 -dates");
        std::map<std::string, std::string> texts;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
            if (size_t at = line.find('='); at != std::string::npos)
                texts[line.substr(0, at)] = line.substr(at + 1);
        return texts;
    }

    // "Dec 15 17:55:00 2026 GMT" as local YYYYMMDDhhmmss.
    static std::string LocalStamp(const std::string& gmt) {
        struct tm utc {};
        if (!strptime(gmt.c_str(), "%b %d %H:%M:%S %Y GMT", &utc))
            return "unparsed";
        const time_t seconds = timegm(&utc);
        struct tm local {};
        localtime_r(&seconds, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
        return text;
    }

    static std::string NoColons(std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ':'), text.end());
        return text;
    }

    TempDir m_dir;
    std::string m_tz;
    bool m_hadTz = false;
};

TEST_F(CertInfoTest, TextsAgreeWithOpenSsl) {
    const Authority root(testpfx::KeyType::Rsa, "Test CA", "ACME Inc.");
    CertSpec spec = testpfx::UserSpec("A123456789");
    spec.organization = "ACME";
    spec.serial = {0x00, 0x9A, 0x42, 0x17};  // the DER value begins with 00
    const testpfx::Identity user = root.IssueIdentity(spec);
    const std::string der = testpfx::Der(user.cert.get());
    CCertInfo info(der.data(), static_cast<int32_t>(der.size()));
    ASSERT_TRUE(info.IsLoaded());

    EXPECT_EQ(info.GetSubject(), "C=TW, O=ACME, CN=A123456789-00-TEST");
    EXPECT_EQ(info.GetIssuer(), "C=TW, O=ACME Inc., CN=Test CA");
    EXPECT_EQ(info.GetCN(), "A123456789-00-TEST");
    EXPECT_EQ(info.GetSerial(), "009A4217");
    EXPECT_EQ(info.GetKeyUsage(), 0xC0);

    std::map<std::string, std::string> texts = OpenSslTexts(user.cert.get());
    // openssl prints the value without the sign octet.
    EXPECT_EQ("00" + texts["serial"], info.GetSerial());
    EXPECT_EQ(NoColons(texts["sha1 Fingerprint"]), info.GetFingerprint());
    EXPECT_EQ(LocalStamp(texts["notBefore"]), info.GetNotBefore());
    EXPECT_EQ(LocalStamp(texts["notAfter"]), info.GetNotAfter());
    EXPECT_EQ(info.GetNotBefore().size(), 14u);

    // The root's plain counter serial prints as openssl prints it.
    CCertInfo rootInfo(root.cert.get());
    EXPECT_EQ(rootInfo.GetSerial(), OpenSslTexts(root.cert.get())["serial"]);
    EXPECT_EQ(rootInfo.GetKeyUsage(), 0x06);
}

TEST_F(CertInfoTest, NamesInDerOrderWithOurKeysAndBig5Values) {
    testpfx::Key key = testpfx::NewKey();
    testpfx::Cert cert(X509_new(), X509_free);
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 7);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    for (auto [field, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CN", "王小明"}, {"L", "Taipei"}, {"ST", "Taiwan"}, {"street", "Road 1"}, {"emailAddress", "a@b.tw"},
             {"serialNumber", "X1"}, {"title", "Dr"}, {"OU", "Desk"}, {"C", "TW"}})
        X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509_sign(cert.get(), key.get(), EVP_sha256());

    CCertInfo info(cert.get());
    ASSERT_TRUE(info.IsLoaded());
    EXPECT_EQ(CUtilLib::ANSItoUTF8(info.GetSubject()),
              "CN=王小明, L=Taipei, S=Taiwan, STREET=Road 1, E=a@b.tw, SERIALNUMBER=X1, OID.2.5.4.12=Dr, OU=Desk, C=TW");
    EXPECT_EQ(info.GetCN(), CUtilLib::UTF8toANSI("王小明"));
    // No key usage extension.
    EXPECT_EQ(info.GetKeyUsage(), 0);
}

TEST_F(CertInfoTest, MissingPartsGiveEmptyTexts) {
    const Authority root;
    CertSpec spec;
    spec.organization = "ACME";
    spec.keyUsage = "keyEncipherment";
    const testpfx::Identity noCn = root.IssueIdentity(spec);
    CCertInfo info(noCn.cert.get());
    EXPECT_EQ(info.GetCN(), "");
    EXPECT_EQ(info.GetSubject(), "C=TW, O=ACME");
    EXPECT_EQ(info.GetKeyUsage(), 0x20);

    CCertInfo none;
    EXPECT_FALSE(none.LoadDer("junk", 4));
    EXPECT_FALSE(none.LoadDer(nullptr, 4));
    EXPECT_FALSE(none.Attach(nullptr));
    for (const std::string& text : {none.GetSubject(), none.GetIssuer(), none.GetCN(), none.GetSerial(),
                                    none.GetNotBefore(), none.GetNotAfter(), none.GetFingerprint()})
        EXPECT_EQ(text, "");
    // Clear forgets an attached certificate without freeing it (the test owns it).
    info.Clear();
    EXPECT_FALSE(info.IsLoaded());
    EXPECT_EQ(X509_check_private_key(noCn.cert.get(), noCn.key.get()), 1);
}

} // namespace
