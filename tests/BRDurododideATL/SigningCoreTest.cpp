// Selecting the user's certificate from a PFX file and signing with it: searches over the test
// PKI's variations, the PFX forms, the prompter's part, and signatures checked with openssl.

#include "GuiApp.h"
#include "ScriptedPrompter.h"
#include "ShellRun.h"
#include "SigningEnv.h"
#include "TestPfx.h"
#include "BRDurododideATL/CapiCore.h"
#include "ZelCertProps/PropertiesFile.h"
#include "regkey/RegKey.h"
#include "ZelCommon/UtilLib.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>

#include <thread>

namespace {

using testpfx::Authority;
using testpfx::CertSpec;
using testpfx::Identity;

CertSpec Spec(const std::string& id, const std::string& keyUsage, long validFromDays = 0) {
    CertSpec spec = testpfx::UserSpec(id);
    spec.keyUsage = keyUsage;
    spec.validFromDays = validFromDays;
    return spec;
}

std::string Decode64(const std::string& text) {
    CByteBuffer bytes;
    bytes.FromBase64(text);
    return bytes.Str();
}

class SigningCoreTest : public ::testing::Test {
protected:
    SigningCoreTest() { EnsureGuiApp(); }

    std::string WritePfx(const std::string& name, const std::vector<const Identity*>& identities,
                         testpfx::PfxForm form = testpfx::PfxForm::Modern, const std::string& password = "pw1234") {
        return env.Dir().Write(name, testpfx::PfxBytes(password, identities, {}, form)).string();
    }
    std::string PublicKeyPem(const Identity& identity) {
        BIO* out = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(out, identity.key.get());
        char* data = nullptr;
        const long size = BIO_get_mem_data(out, &data);
        const std::string path = env.Dir().Write("pub.pem", std::string(data, static_cast<size_t>(size))).string();
        BIO_free(out);
        return path;
    }

    SigningEnv env;
    Authority acme{testpfx::KeyType::Rsa, "ACME CA", "ACME"};
    Authority acmeInc{testpfx::KeyType::Rsa, "ACME Inc. CA", "ACME Inc."};
    ScriptedPrompter prompter;
    CCapiCore core{&prompter};
};

TEST_F(SigningCoreTest, SearchSkipsCertificatesThatCannotSign) {
    const Identity noUsage = acme.IssueIdentity(Spec("Q123456789", ""));
    const Identity encipherOnly = acme.IssueIdentity(Spec("Q123456789", "keyEncipherment"));
    const Identity incSigner = acmeInc.IssueIdentity(Spec("Q123456789", "digitalSignature"));
    const Identity expired = acme.IssueIdentity(Spec("Q123456789", "digitalSignature", -60));
    const Identity later = acme.IssueIdentity(Spec("Q123456789", "digitalSignature"));
    const std::string pfx = WritePfx("many.pfx", {&noUsage, &encipherOnly, &incSigner, &expired, &later});

    struct Case {
        const char* list;
        const Identity* chosen;
    } cases[] = {
        {"", &incSigner},                         // the first that can sign
        {"//I_O=ACME//I_O=OTHER//", &expired},    // "ACME Inc." is not "ACME"; expired may sign
        {"//S_C=TW//", &incSigner},
        {"I_O=ACME//", &incSigner},               // no list: the ID alone
        {"//I_O=NOBODY//", nullptr},
    };
    for (const Case& c : cases) {
        const int code = core.selectUser3("Q123456789", c.list, pfx, "pw1234");
        if (!c.chosen) {
            EXPECT_EQ(code, 5010) << c.list;
            continue;
        }
        ASSERT_EQ(code, 0) << c.list;
        EXPECT_EQ(Decode64(core.getCert()), testpfx::Der(c.chosen->cert.get())) << c.list;
    }
    EXPECT_EQ(core.selectUser3("B000000000", "", pfx, "pw1234"), 5010);
}

TEST_F(SigningCoreTest, PfxFormsAndFailures) {
    const Identity user = acme.IssueIdentity(Spec("Q123456789", "digitalSignature"));
    const Identity other = acme.IssueIdentity(Spec("R123456789", "digitalSignature"));
    const std::string modern = WritePfx("modern.pfx", {&user});
    const std::string legacy = WritePfx("legacy.pfx", {&other, &user}, testpfx::PfxForm::Legacy);
    const std::string empty = WritePfx("empty.pfx", {&user}, testpfx::PfxForm::Modern, "");
    const std::string noKey = env.Dir().Write("nokey.pfx", testpfx::PfxBytes("pw1234", {&user}, {}, testpfx::PfxForm::Modern, false)).string();
    std::string corrupt = testpfx::PfxBytes("pw1234", {&user});
    corrupt.resize(corrupt.size() / 2);
    const std::string corruptPath = env.Dir().Write("corrupt.pfx", corrupt).string();
    const std::string notPfx = env.Dir().Write("cert.pfx", testpfx::Der(user.cert.get())).string();

    EXPECT_EQ(core.selectUser3("Q123456789", "", legacy, "pw1234"), 0);
    EXPECT_EQ(core.getCertCN(), "Q123456789-00-TEST");
    // The empty password is asked for and entered empty.
    prompter.answers = {""};
    EXPECT_EQ(core.selectUser3("Q123456789", "", empty, ""), 0);
    EXPECT_EQ(prompter.forms.size(), 1u);

    struct Case {
        std::string path;
        const char* password;
        int code;
    } cases[] = {
        {modern, "wrong", 5208},
        {env.Dir().str() + "/missing.pfx", "pw1234", 5400},
        {corruptPath, "pw1234", 5045},
        {notPfx, "pw1234", 5045},
        {noKey, "pw1234", 5010},
        {modern, "", 5070},  // the password dialog cancelled
        {"", "pw1234", 5070},  // the file dialog cancelled
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core.selectUser3("Q123456789", "", c.path, c.password), c.code) << c.path << " " << c.password;
        EXPECT_EQ(core.getErrorCode(), c.code);
    }
    // A failed selection keeps the earlier certificate but not its store.
    EXPECT_EQ(core.getCertCN(), "Q123456789-00-TEST");
    EXPECT_EQ(core.signP1v2(u"abc", 257), "");
    EXPECT_EQ(core.getErrorCode(), 5067);
    EXPECT_EQ(core.selectUser3("", "", modern, "pw1234"), 5005);
}

TEST_F(SigningCoreTest, SignaturesVerifyWithOpenSsl) {
    const Identity user = acme.IssueIdentity(Spec("Q123456789", "digitalSignature"));
    ASSERT_EQ(core.selectUser3("Q123456789", "//S_C=TW//", WritePfx("u.pfx", {&user}), "pw1234"), 0);
    const std::string pub = PublicKeyPem(user);
    const std::string wide = env.Dir().Write("wide", std::string("a\0b\0c\0", 6)).string();
    const std::string ansi = env.Dir().Write("ansi", "abc").string();

    // 257: SHA-1 of the UTF-16LE bytes, Base64, as long as the modulus.
    const std::string p1 = Decode64(core.signP1v2(u"abc", 257));
    EXPECT_EQ(p1.size(), 256u);
    const std::string sig = env.Dir().Write("p1.sig", p1).string();
    EXPECT_EQ(ShellRun("openssl dgst -sha1 -verify " + pub + " -signature " + sig + " " + wide).status, 0);
    // 0x801: the Big5 bytes, upper-case hexadecimal; 0x901 the same signature in Base64.
    const std::string hex = core.signP1v2(u"abc", 0x801);
    EXPECT_EQ(hex.size(), 512u);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    std::string hexBytes;
    for (size_t i = 0; i < hex.size(); i += 2)
        hexBytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    EXPECT_EQ(Decode64(core.signP1v2(u"abc", 0x901)), hexBytes);
    env.Dir().Write("ansi.sig", hexBytes);
    EXPECT_EQ(ShellRun("openssl dgst -sha1 -verify " + pub + " -signature " + env.Dir().str() + "/ansi.sig " + ansi).status, 0);
    // 0: MD5 of the UTF-16LE bytes.
    env.Dir().Write("md5.sig", Decode64(core.signP1v2(u"abc", 0x100)));
    EXPECT_EQ(ShellRun("openssl dgst -md5 -verify " + pub + " -signature " + env.Dir().str() + "/md5.sig " + wide).status, 0);

    // PKCS#7: attached content is the UTF-16LE text; SHA-1, signingTime, one certificate.
    const std::string p7 = env.Dir().Write("p7.der", Decode64(core.signPkcs7v2(u"abc", 0))).string();
    const ShellResult content = ShellRun("openssl cms -verify -inform DER -in " + p7 + " -binary -noverify");
    EXPECT_EQ(content.status, 0);
    EXPECT_EQ(content.output, std::string("a\0b\0c\0", 6));
    const std::string printed = ShellRun("openssl cms -cmsout -print -inform DER -in " + p7).output;
    EXPECT_NE(printed.find("sha1"), std::string::npos);
    EXPECT_NE(printed.find("signingTime"), std::string::npos);
    EXPECT_EQ(printed.find("cert_info"), printed.rfind("cert_info"));
    EXPECT_NE(printed.find("cert_info"), std::string::npos);
    // Detached: verifies only with the content given.
    const std::string detached = env.Dir().Write("d.der", Decode64(core.signPkcs7v2(u"abc", 0x4000))).string();
    EXPECT_NE(ShellRun("openssl cms -verify -inform DER -in " + detached + " -binary -noverify").status, 0);
    EXPECT_EQ(ShellRun("openssl cms -verify -inform DER -in " + detached + " -binary -noverify -content " + wide).status, 0);
    EXPECT_EQ(core.getErrorCode(), 0);
}

TEST_F(SigningCoreTest, NothingSignsWithoutSelectionOrConsent) {
    const Identity user = acme.IssueIdentity(Spec("Q123456789", "digitalSignature"));
    ASSERT_EQ(core.selectUser3("Q123456789", "", WritePfx("u.pfx", {&user}), "pw1234"), 0);
    EXPECT_EQ(core.signP1v2(u"", 257), "");
    EXPECT_EQ(core.getErrorCode(), 5005);

    // The confirmation shows the text and the certificate; cancelling signs nothing.
    core.alertTobeSignContent(1);
    prompter.answers = {"no"};
    EXPECT_EQ(core.signPkcs7v2(u"abc", 0), "");
    EXPECT_EQ(core.getErrorCode(), 5070);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].content, "abc");
    EXPECT_EQ(prompter.shown[0].commonName, "Q123456789-00-TEST");
    prompter.answers = {"yes"};
    EXPECT_NE(core.signPkcs7v2(u"abc", 0), "");
    core.alertTobeSignContent(0);

    EXPECT_EQ(core.setMultiSign(2), 5005);
    EXPECT_EQ(core.setMultiSign(1), 0);

    core.clearSelect();
    for (const std::string& text : {core.getCert(), core.getCertSubject(), core.getCertIssuer(), core.getCertSerial(),
                                    core.getCertFinger(), core.getCertNotBefore(), core.getCertNotAfter(), core.getCertCN()})
        EXPECT_EQ(text, "");
    EXPECT_EQ(core.signP1v2(u"abc", 257), "");
    EXPECT_EQ(core.getErrorCode(), 5067);
    EXPECT_EQ(core.signPkcs7v2(u"abc", 0), "");
    EXPECT_EQ(core.getErrorCode(), 5067);
}

TEST_F(SigningCoreTest, NoDialogOffTheApplicationThread) {
    const Identity user = acme.IssueIdentity(Spec("Q123456789", "digitalSignature"));
    const std::string pfx = WritePfx("u.pfx", {&user});
    prompter.answers = {"pw1234"};
    int code = 0;
    std::thread worker([&] { code = core.selectUser3("Q123456789", "", pfx, ""); });
    worker.join();
    EXPECT_EQ(code, 5070);
    EXPECT_TRUE(prompter.forms.empty());
    // On the application's thread the same call asks and selects.
    EXPECT_EQ(core.selectUser3("Q123456789", "", pfx, ""), 0);
    EXPECT_EQ(prompter.forms.size(), 1u);
}

TEST_F(SigningCoreTest, SavedEntriesAndFirstGenerationSignatures) {
    const Identity user = acme.IssueIdentity(Spec("Q123456789", "digitalSignature"));
    const std::string pfx = WritePfx("u.pfx", {&user});
    ASSERT_EQ(core.selectUser2("Q123456789", "", pfx, "pw1234"), 0);
    const std::string props = env.Home() + "/" + CPropertiesFile::kFileName;
    std::string path, password;
    ASSERT_EQ(CPropertiesFile::ReadEntry(props, "Q123456789", path, password), 0);
    EXPECT_EQ(path, pfx);
    EXPECT_EQ(password, "pw1234");
    EXPECT_EQ(core.getCurrentP12FileName("Q123456789"), pfx);

    // The first generation imports the saved file again; in a multi-sign run only once.
    const std::string wide = env.Dir().Write("wide", std::string("a\0b\0c\0", 6)).string();
    const std::string p7 = env.Dir().Write("p7.der", Decode64(core.signPkcs7(u"abc", 0))).string();
    EXPECT_EQ(ShellRun("openssl cms -verify -inform DER -in " + p7 + " -binary -noverify").output,
              std::string("a\0b\0c\0", 6));
    ASSERT_EQ(core.setMultiSign(1), 0);
    EXPECT_NE(core.signPkcs7(u"abc", 0), "");
    std::filesystem::rename(pfx, pfx + ".away");
    EXPECT_NE(core.signPkcs7(u"abc", 0), "");  // still the store imported for the run
    EXPECT_EQ(core.setMultiSign(0), 0);
    EXPECT_EQ(core.signPkcs7(u"abc", 0), "");
    EXPECT_EQ(core.getErrorCode(), 1102);
    EXPECT_EQ(core.getCurrentP12FileName("Q123456789"), "");
    EXPECT_EQ(core.getErrorCode(), 8706);
    std::filesystem::rename(pfx + ".away", pfx);

    // An entry without its password line has no file.
    env.Dir().Write("home/" + std::string(CPropertiesFile::kFileName), "R1_PfxFileName=" + pfx + "\r\n");
    EXPECT_EQ(core.getCurrentP12FileName("R1"), "");
    EXPECT_EQ(core.getErrorCode(), 8706);
}

TEST_F(SigningCoreTest, ChangingThePasswordAndExporting) {
    CertSpec spec = Spec("", "digitalSignature");
    spec.commonName = "TWQ123456789";
    const Identity user = acme.IssueIdentity(spec);
    const std::string pfx = WritePfx("c.pfx", {&user});
    const std::string before = env.Dir().Read("c.pfx");

    prompter.answers = {"pw1234", "newpass1", "newpass2"};
    EXPECT_EQ(core.changePfxPasswd(pfx), 5209);
    EXPECT_EQ(env.Dir().Read("c.pfx"), before);
    prompter.answers = {"wrong", "newpass1", "newpass1"};
    EXPECT_EQ(core.changePfxPasswd(pfx), 5208);
    EXPECT_EQ(env.Dir().Read("c.pfx"), before);

    prompter.answers = {"pw1234", "newpass1", "newpass1"};
    ASSERT_EQ(core.changePfxPasswd(pfx), 0);
    EXPECT_EQ(ShellRun("openssl pkcs12 -in " + pfx + " -passin pass:newpass1 -nodes -noout").status, 0);
    EXPECT_EQ(core.getCurrentP12FileName("Q123456789"), pfx);  // saved under the ID of "TWQ123456789"

    // Export into a chosen folder: a PFX that openssl opens with the saved password.
    const std::string out = env.Dir().str() + "/out";
    std::filesystem::create_directories(out);
    EXPECT_EQ(core.p12Export("Q123456789", ""), 5070);
    prompter.answers = {out};
    ASSERT_EQ(core.p12Export("Q123456789", ""), 0);
    EXPECT_EQ(core.getExportedP12FileName(), out + "/Brelmont.pfx");
    const ShellResult opened =
        ShellRun("openssl pkcs12 -in " + core.getExportedP12FileName() + " -passin pass:newpass1 -nodes");
    EXPECT_EQ(opened.status, 0);
    EXPECT_NE(opened.output.find("PRIVATE KEY"), std::string::npos);
    EXPECT_EQ(core.p12Export("Z999", out), 8706);
}

TEST_F(SigningCoreTest, SelectUserFindsTheFileAndAsksForWhatItLacks) {
    const Identity user = acme.IssueIdentity(Spec("Q123456789", "digitalSignature"));
    const std::string props = env.Home() + "/" + CPropertiesFile::kFileName;
    const std::string empty = env.Dir().str() + "/empty";
    const std::string chosen = env.Dir().str() + "/chosen";
    std::filesystem::create_directories(empty);
    std::filesystem::create_directories(chosen);
    const std::string pfx = chosen + "/certsig.p12";
    testpfx::WriteBytes(pfx, testpfx::PfxBytes("pw1234", {&user}));

    // Nothing saved, recorded or in the default folder: the chooser until a folder holds a
    // PFX file, then the password, then the entry is saved.
    prompter.answers = {empty, chosen, "pw1234"};
    ASSERT_EQ(core.selectUser("Q123456789", ""), 0);
    EXPECT_EQ(core.getCertCN(), "Q123456789-00-TEST");
    std::string path, password;
    ASSERT_EQ(CPropertiesFile::ReadEntry(props, "Q123456789", path, password), 0);
    EXPECT_EQ(path, pfx);
    EXPECT_EQ(password, "pw1234");
    EXPECT_EQ(core.checkP12Imported("Q123456789"), 0);

    // A saved password that no longer fits is asked for again and the new one recorded.
    ASSERT_EQ(CPropertiesFile::SaveEntry(props, "Q123456789", pfx, "stale"), 0);
    EXPECT_EQ(core.checkP12Imported("Q123456789"), 5208);
    prompter.answers = {"wrong", "pw1234"};
    ASSERT_EQ(core.selectUser("Q123456789", ""), 0);
    EXPECT_EQ(prompter.forms.size(), 3u);
    ASSERT_EQ(CPropertiesFile::ReadEntry(props, "Q123456789", path, password), 0);
    EXPECT_EQ(password, "pw1234");

    // Cancelling the chooser: 5070, and the stores of the earlier selection are gone.
    std::filesystem::remove(props);
    prompter.answers = {};
    EXPECT_EQ(core.selectUser("Q123456789", ""), 5070);
    EXPECT_EQ(core.signP1v2(u"abc", 257), "");
    EXPECT_EQ(core.getErrorCode(), 5067);
    EXPECT_EQ(core.checkP12Imported("Q123456789"), 1201);

    // The folder an installer recorded in the registry.
    CRegKey key;
    ASSERT_TRUE(key.Open("Software\\Quarvik\\Tollo551\\Q123456789\\S", true));
    ASSERT_TRUE(key.SetString("CA_PATH", chosen));
    ASSERT_TRUE(key.SetString("SEQ_NO", "pw1234"));  // never used as the password
    prompter.answers = {"pw1234"};
    ASSERT_EQ(core.selectUser("Q123456789", ""), 0);
    EXPECT_EQ(core.getCurrentP12FileName("Q123456789"), pfx);
    EXPECT_EQ(prompter.forms.size(), 4u);
    ASSERT_TRUE(key.DeleteValue("CA_PATH"));
    std::filesystem::remove(props);

    // The default folder under [Signing] CertRoot: found without a chooser; the password is
    // asked for, never taken from the ID.
    env.WriteVantorIni("[Signing]\nCertRoot=" + env.Dir().str() + "/root\n");
    std::filesystem::create_directories(env.Dir().path() / "root/Q123456789/S");
    std::filesystem::copy_file(pfx, env.Dir().path() / "root/Q123456789/S/Brelmont.pfx");
    prompter.answers = {"pw1234"};
    ASSERT_EQ(core.selectUser("Q123456789", ""), 0);
    EXPECT_EQ(core.getCurrentP12FileName("Q123456789"), env.Dir().str() + "/root/Q123456789/S/Brelmont.pfx");
    EXPECT_EQ(core.selectUser("", ""), 5005);
}

TEST_F(SigningCoreTest, ImportIntoTheDesktopFolderAndMobileExport) {
    const Identity user = acme.IssueIdentity(Spec("Q123456789", "digitalSignature"));
    const std::string chosen = env.Dir().str() + "/chosen";
    std::filesystem::create_directories(chosen);
    testpfx::WriteBytes(chosen + "/Brelmont.pfx", testpfx::PfxBytes("pw1234", {&user}));
    std::filesystem::create_directories(env.Home() + "/Desktop");
    CCapiCore desk(&prompter);

    prompter.answers = {chosen, "pw1234"};
    ASSERT_EQ(desk.p12Import("Q123456789", ""), 0);
    const std::string copied = env.Home() + "/Desktop/Tollo/Q123456789/S/Brelmont.pfx";
    EXPECT_EQ(desk.getCurrentP12FileName("Q123456789"), copied);
    EXPECT_EQ(env.Dir().Read("home/Desktop/Tollo/Q123456789/S/Brelmont.pfx"), env.Dir().Read("chosen/Brelmont.pfx"));
    prompter.answers = {chosen, "pw1234"};
    EXPECT_EQ(desk.p12Import("B000000000", ""), 5010);

    // The mobile record, deciphered with the key the reader derives: SHA-1 of the password, then
    // the tag.
    const std::string sealed = desk.p12ExportMobile("Q123456789", "");
    ASSERT_EQ(desk.getErrorCode(), 0);
    CByteBuffer key, hexKey;
    const std::string material = "pw1234";
    unsigned char digest[20];
    unsigned int length = 0;
    EVP_Digest(material.data(), material.size(), digest, &length, EVP_sha1(), nullptr);
    key.Assign(digest, 20);
    key.Append("ZMPK", 4);
    hexKey.ToHex(key.Data(), key.Length());
    const ShellResult plain = ShellRun("printf '%s' '" + sealed + "' | openssl enc -d -des-ede3-cbc -K " + hexKey.Str() +
                                       " -iv 0 -a -A");
    ASSERT_EQ(plain.status, 0);
    const std::string& record = plain.output;
    ASSERT_GT(record.size(), 12u + 9 * 256 / 8);
    EXPECT_EQ(record.substr(0, 4), "ZMPK");
    EXPECT_EQ(record.substr(4, 8), std::string("\0\0\x08\0\0\x01\0\x01", 8));  // 2048 bits, exponent 65537
    const std::string der = testpfx::Der(user.cert.get());
    EXPECT_EQ(record.substr(record.size() - der.size()), der);
    EXPECT_NE(record.find("Q123456789-00-TEST"), std::string::npos);

    EXPECT_EQ(desk.p12ExportMobile("Q123456789", "//I_O=NOBODY//"), "");
    EXPECT_EQ(desk.getErrorCode(), 5014);
}

} // namespace

namespace {

// A request of the core, the certificate the test CA issues for it, and what installing it
// leaves behind.
class InstallTest : public SigningCoreTest {
protected:
    InstallTest() { std::filesystem::create_directories(env.Home() + "/Desktop"); }

    std::string Issue(CCapiCore& core, const std::string& id, const std::string& commonName) {
        const std::string request = core.createPkcs10(id, 2048);
        EXPECT_EQ(core.getErrorCode(), 0);
        CertSpec spec = testpfx::UserSpec(id);
        spec.commonName = commonName;
        testpfx::Cert cert = acme.IssueForRequest(Decode64(request), spec);
        return cert ? testpfx::Base64(testpfx::Der(cert.get())) : std::string();
    }
    size_t Count(const char* what) {
        std::error_code error;
        const std::filesystem::path folder = env.StoreRoot() + "/" + what;
        size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != decltype(it)(); ++it)
            n += it->path().extension() == ".der" || it->path().extension() == ".key";
        return n;
    }
};

TEST_F(InstallTest, RequestsVerifyAndOnlyStrongKeysAreMade) {
    EXPECT_EQ(core.createPkcs10("", 2048), "");
    EXPECT_EQ(core.getErrorCode(), 5005);
    for (int bits : {512, 1024, 4096}) {
        EXPECT_EQ(core.createPkcs10("Q123456789", bits), "") << bits;
        EXPECT_EQ(core.getErrorCode(), 5301) << bits;
    }
    const std::string request = core.createPkcs10("Q123456789", 2048);
    ASSERT_EQ(core.getErrorCode(), 0);
    const std::string file = env.Dir().Write("req.der", Decode64(request)).string();
    const ShellResult verify = ShellRun("openssl req -inform DER -in " + file + " -verify -noout -subject");
    EXPECT_EQ(verify.status, 0) << verify.output;
    EXPECT_NE(verify.output.find("CN = Q123456789"), std::string::npos) << verify.output;
    EXPECT_EQ(Count("keys"), 1u);
}

TEST_F(InstallTest, InstalledCertificateGoesIntoAPfxFileUnderTheChosenPassword) {
    CCapiCore desk(&prompter);
    const std::string cert = Issue(desk, "Q123456789", "Q123456789-00-ACME");
    ASSERT_FALSE(cert.empty());

    // Cancelled, then mismatched: nothing is written and the key stays for a retry.
    EXPECT_EQ(desk.installCert("Q123456789", cert), 5070);
    prompter.answers = {"secret-one", "secret-two"};
    EXPECT_EQ(desk.installCert("Q123456789", cert), 5209);
    ASSERT_FALSE(prompter.changeForms.empty());
    EXPECT_FALSE(prompter.changeForms.back().askOld);
    EXPECT_EQ(prompter.changeForms.back().minLength, 8);
    const std::string target = env.Home() + "/Desktop/Tollo/Q123456789/S/Brelmont.pfx";
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(Count("keys"), 1u);

    prompter.answers = {"secret-one", "secret-one"};
    ASSERT_EQ(desk.installCert("Q123456789", cert), 0) << desk.getErrorCode();
    EXPECT_EQ(desk.getCurrentP12FileName("Q123456789"), target);
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const ShellResult opened = ShellRun("openssl pkcs12 -in " + target + " -passin pass:secret-one -nodes -noenc");
    EXPECT_EQ(opened.status, 0) << opened.output;
    EXPECT_NE(opened.output.find("PRIVATE KEY"), std::string::npos);
    EXPECT_NE(ShellRun("openssl pkcs12 -in " + target + " -passin pass:Q123456789 -noenc").status, 0);
    // Certificate and key container are gone; the file is what selection uses, without asking.
    CCertStore my;
    ASSERT_TRUE(my.Open(CCertStore::kMy));
    EXPECT_TRUE(my.Entries().empty());
    EXPECT_EQ(Count("keys"), 0u);
    prompter.answers.clear();
    ASSERT_EQ(desk.selectUser("Q123456789", "//S_C=TW//"), 0);
    EXPECT_EQ(Decode64(desk.getCert()), Decode64(cert));
    EXPECT_FALSE(desk.signPkcs7v2(u"abc", 0).empty());
}

TEST_F(InstallTest, InstallFailuresWriteNothing) {
    CCapiCore desk(&prompter);
    EXPECT_EQ(desk.installCert("", "MIIB"), 5005);
    EXPECT_EQ(desk.installCert("Q123456789", ""), 5005);
    const std::string foreign = Issue(desk, "Q123456789", "R123456789-00-ACME");
    prompter.answers = {"secret-one", "secret-one"};
    EXPECT_EQ(desk.installCert("Q123456789", foreign), 5014);
    EXPECT_FALSE(std::filesystem::exists(env.Home() + "/Desktop/Tollo"));
    EXPECT_FALSE(std::filesystem::exists(env.Home() + "/BrelmontCertApplet.Properties"));
}

TEST_F(InstallTest, InstallIntoAFolderOrTheFileNamedThere) {
    const std::string folder = env.Dir().str() + "/given";
    for (const std::string& given : {folder, folder + "/Brelmont.pfx"}) {
        std::filesystem::remove_all(folder);
        const std::string cert = Issue(core, "Q123456789", "Q123456789-00-ACME");
        prompter.answers = {"secret-one", "secret-one"};
        ASSERT_EQ(core.installCert2("Q123456789", cert, given), 0) << given;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << given;
        EXPECT_EQ(core.getCurrentP12FileName("Q123456789"), folder + "/Brelmont.pfx");
    }
    // No path: the folder chooser; cancelling it keeps certificate and key for a retry.
    const std::string cert = Issue(core, "Q123456789", "Q123456789-00-ACME");
    prompter.answers = {"secret-one", "secret-one"};
    EXPECT_EQ(core.installCert2("Q123456789", cert, ""), 5070);
    EXPECT_EQ(Count("keys"), 1u);
    EXPECT_EQ(Count("MY"), 1u);
    prompter.answers = {"secret-one", "secret-one", env.Dir().str() + "/chosen"};
    EXPECT_EQ(core.installCert2("Q123456789", cert, ""), 0);
    EXPECT_TRUE(std::filesystem::exists(env.Dir().str() + "/chosen/Brelmont.pfx"));
    EXPECT_EQ(Count("keys"), 0u);
    EXPECT_EQ(Count("MY"), 0u);
}

} // namespace
