// The signing test: the component loaded by name, the certificate selected and the test text
// signed, and the confirmation text the server checks.
#include "CaFixture.h"

#include "CaSettings/SignatureEscape.h"
#include "Main/ca/CaSigner.h"
#include "Main/diag/PacketLog.h"

namespace {

// Checks signing from the text helpers up to a full signature. The helper cases call static
// functions and need no component. The fixture cases call Load before TrySign, take the returned
// text apart by position, and hand the signature to the test authority, which gives back the
// signed content and the signer's name. Failures arrive in the same text argument, and the
// diagnostic log is read last to see that no password reached it.
TEST(CaSignerText, EscapeKeepsLettersAndDigitsOnly) {
    // The last input is built with an explicit length of 3, so its NUL byte is kept and must come
    // out as %00.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Ab09", "Ab09"},
        {" \t\r\n", "++++"},
        {"+/=", "%2B%2F%3D"},
        {std::string("\xA4\xA4\x00", 3), std::string("%A4%A4%00")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeSignature(c.in), c.out) << c.in;
}

TEST(CaSignerText, ConfirmTextHasItsFourFields) {
    std::string text;
    ASSERT_TRUE(CCaSigner::MakeConfirmText("abc", "DEMO01", text));
    EXPECT_EQ(text, "00000003abc00000010DEMO01    ");
    // The id's length is written as 10 whatever the id.
    ASSERT_TRUE(CCaSigner::MakeConfirmText("x", "A123456789XY", text));
    // The tail is the last four digits of the id's length, then the id itself, cut from 12
    // characters to 10.
    EXPECT_EQ(text.substr(text.size() - 14), "0010A123456789");
    // The signature's length must fit its four digits; no fixed buffer limits it below that.
    EXPECT_TRUE(CCaSigner::MakeConfirmText(std::string(9999, 'a'), "DEMO01", text));
    // 26 is what surrounds the signature: 8 digits for its length, 8 for the id's length and 10
    // characters of id.
    EXPECT_EQ(text.size(), 9999u + 26u);
    EXPECT_FALSE(CCaSigner::MakeConfirmText(std::string(10000, 'a'), "DEMO01", text));
}

TEST(CaSignerText, CertificateFileLiesInTheFolder) {
    EXPECT_EQ(CCaSigner::PfxPath("/a/b"), "/a/b/Brelmont.pfx");
    // A separator is added just when the folder lacks one; the next case shows that a backslash
    // counts as one too.
    EXPECT_EQ(CCaSigner::PfxPath("/a/b/"), "/a/b/Brelmont.pfx");
    EXPECT_EQ(CCaSigner::PfxPath("C:\\Tollo\\"), "C:\\Tollo\\Brelmont.pfx");
}

TEST_F(CaTest, SignsTheTestTextWithTheUsersCertificate) {
    CCaSigner signer;
    std::string error;
    ASSERT_TRUE(signer.Load(error)) << error;
    EXPECT_EQ(signer.GetVersion(), "4.0.6.23");
    // The signed text names the session the confirmation goes in.
    const std::string tag(32, 'c');
    CDiagLog log("ca2confirm");
    for (const std::string& given : {folder, folder + "/"}) {
        std::string text;
        ASSERT_TRUE(signer.TrySign(kUser, "Pw1234", given, tag, text, &log)) << text;
        ASSERT_GT(text.size(), 26u);
        EXPECT_EQ(text.substr(0, 4), "0000");
        // Characters 4 to 7 hold the signature's length, which locates the id part behind it.
        const size_t length = std::stoul(text.substr(4, 4));
        EXPECT_EQ(text.size(), 8 + length + 14 + 4);
        EXPECT_EQ(text.substr(8 + length), "00000010DEMO01    ");
        std::string signerName;
        // The component signs the text's UTF-16LE code units.
        const std::string plain = "Hello World!|" + tag;
        const std::u16string signedText(plain.begin(), plain.end());
        EXPECT_EQ(TestAuthority().VerifiedContent(text.substr(8, length), &signerName),
                  std::string(reinterpret_cast<const char*>(signedText.data()), signedText.size() * 2));
        EXPECT_EQ(signerName, kUser);
    }
    EXPECT_NE(DiagLog().find("selectUser " + folder + "\r\n"), std::string::npos);
    EXPECT_EQ(DiagLog().find("Pw1234"), std::string::npos);
}

TEST_F(CaTest, SigningFailuresGiveTheUsersTexts) {
    // This file opens with the right password but its certificate names OTHER1, so the last case
    // passes the file and password checks and fails on the user.
    ASSERT_TRUE(TestAuthority().WritePfx(m_root.str() + "/certs/Brelmont.pfx", "Pw1234", "OTHER1"));
    CCaSigner signer;
    std::string error;
    ASSERT_TRUE(signer.Load(error)) << error;
    const struct {
        std::string password;
        std::string folder;
        std::string text;
    } cases[] = {
        {"Pw1234", m_root.str() + "/nowhere", "ERROR: 找不到憑證檔案，請重新選擇憑證檔案路徑。 (5400)"},
        {"wrong", folder, "ERROR: 憑證密碼錯誤，請重新輸入。 (5208)"},
        {"Pw1234", m_root.str() + "/certs", "ERROR: 無法在憑證區(或憑證檔)中,找到指定憑證(5010)"},
    };
    CDiagLog log("ca2confirm");
    for (const auto& c : cases) {
        std::string text;
        EXPECT_FALSE(signer.TrySign(kUser, c.password, c.folder, {}, text, &log));
        EXPECT_EQ(text, Big5(c.text.c_str())) << c.folder;
    }
    EXPECT_NE(DiagLog().find("selectUser state=PKCS12 密碼錯誤(5208)\r\n"), std::string::npos);
    EXPECT_EQ(DiagLog().find("wrong\r\n"), std::string::npos);
}

// Answers false where the fixture asks for a component, so Load can be tried without one.
class CaNoComponentTest : public CaTest {
protected:
    bool WithComponent() const override { return false; }
};

TEST_F(CaNoComponentTest, MissingComponentDoesNotLoad) {
    CCaSigner signer;
    std::string error;
    EXPECT_FALSE(signer.Load(error));
    EXPECT_TRUE(error.starts_with("Error: Cannot load dll, err=")) << error;
    EXPECT_FALSE(signer.IsLoaded());
    std::string text;
    // After a failed Load, TrySign must return false rather than call functions it never got; the
    // log may be null.
    EXPECT_FALSE(signer.TrySign(kUser, "Pw1234", folder, {}, text, nullptr));
}

} // namespace
