// Between the DER structures and the text records: names, local text and BMPString, times.

#include "Codec/Fill.h"
#include "DerSupport.h"
#include "ToolkitEnv.h"

#include <openssl/objects.h>

#include <cstring>
#include <ctime>

namespace {

using namespace ulmar::der;

std::string Bmp(const char* local, int length) {
    Str bmp = NewStr(Kind::Bmp);
    EXPECT_EQ(LocalToBmp(bmp.get(), local, length), 1);
    return HexOf(Octets(ASN1_STRING_get0_data(bmp.get()), ASN1_STRING_get0_data(bmp.get()) + ASN1_STRING_length(bmp.get())));
}

std::string Local(const Octets& bmpBytes, int capacity = 64) {
    Str bmp = NewStr(Kind::Bmp);
    ASN1_STRING_set(bmp.get(), bmpBytes.data(), static_cast<int>(bmpBytes.size()));
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    const int length = BmpToLocal(bmp.get(), buffer, capacity);
    EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(length));
    return HexOf(Octets(buffer, buffer + length));
}

TEST(DerFillTest, LocalTextBecomesBmpWithTheToolkitsOwnCharacters) {
    struct Case {
        const char* local;
        int length;
        const char* bmp;
    } cases[] = {
        {"\xFA\x40", 2, "F0 00"},               // the first user-defined character
        {"\xFE\xFE", 2, "F3 10"},               // the last
        {"\xFA\xA1", 2, "F0 3F"},               // the trail bytes skip 0x7F to 0xA0
        {"A\xA4\xA4", 3, "00 41 4E 2D"},         // through the code page
        {"AB\xA4", 3, "00 41 00 42"},            // a lone lead byte at the end is dropped
        {"AB", -1, "00 41 00 42"},               // zero-terminated
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bmp);
        EXPECT_EQ(Bmp(c.local, c.length), c.bmp);
    }
}

TEST(DerFillTest, BmpBecomesLocalTextWithinTheCapacity) {
    struct Case {
        Octets bmp;
        int capacity;
        const char* local;
    } cases[] = {
        {X("F0 00"), 64, "FA 40"},
        {X("F3 10"), 64, "FE FE"},
        {X("F0 3F"), 64, "FA A1"},
        {X("00 41 4E 2D"), 64, "41 A4 A4"},
        {X("00 E9 00 41"), 64, "41"},        // 0x80 to 0xFF are dropped
        {X("00 41 4E 2D"), 3, "41"},         // the double-byte character would not fit with the terminator
        {X("00 41 00 42"), -1, "41 42"},     // the string's own byte length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local);
        EXPECT_EQ(Local(c.bmp, c.capacity), c.local);
    }
    // Beyond the 785 user-defined characters the code page decides: never the wrapped lead bytes
    // 0x00 to 0x02 of a lead counted past 0xFF.
    const std::string beyond = Local(X("F4 00 00 41"));
    EXPECT_EQ(beyond.substr(beyond.size() - 2), "41");
    EXPECT_EQ(beyond.find("00"), std::string::npos);
    EXPECT_EQ(beyond.find("01"), std::string::npos);
    EXPECT_EQ(beyond.find("02"), std::string::npos);

    char buffer[4] = "xyz";
    EXPECT_EQ(BmpToLocal(nullptr, buffer, 4), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(DerFillTest, NamesMoveBetweenRecordsAndDirNames) {
    NameRecord record{};
    std::strcpy(record.country, "TW");
    std::strcpy(record.organisation, "ACME");
    std::strcpy(record.commonName, "A123456789");
    std::strcpy(record.text, "kept");
    DirName name;
    ASSERT_EQ(FillDirName(&name, &record), 1);
    EXPECT_EQ(HexOf(EncodeToBytes(name)), HexOf(Tlv(0x30, {Tlv(0xA0, {Text(0x13, "TW")}), Tlv(0xA1, {Text(0x13, "ACME")}),
                                                          Tlv(0xA2, {Text(0x13, "")}), Tlv(0xA3, {Text(0x13, "A123456789")})})));

    // Back: fields cut at their widths, a copy stops at a zero byte, other fields kept.
    ASN1_STRING_set(name.countryName.get(), "TWN", 3);
    ASN1_STRING_set(name.organizationName.get(), "AC\0ME", 5);
    ASN1_STRING_set(name.commonName.get(), std::string(80, 'c').c_str(), 80);
    name.organizationalUnitName.reset();
    NameRecord back{};
    std::strcpy(back.unit, "old");
    std::strcpy(back.text, "kept");
    ASSERT_EQ(DirNameToRecord(&name, &back), 1);
    EXPECT_STREQ(back.country, "TW");
    EXPECT_STREQ(back.organisation, "AC");
    EXPECT_STREQ(back.unit, "");
    EXPECT_EQ(std::string(back.commonName), std::string(64, 'c'));
    EXPECT_STREQ(back.text, "kept");

    EXPECT_EQ(FillDirName(nullptr, &record), 0);
    EXPECT_EQ(DirNameToRecord(&name, nullptr), 0);
    EXPECT_EQ(FillDirNameBmp(nullptr, nullptr), 0);
    EXPECT_EQ(SetAlgorithm(nullptr, NID_sha1), 0);
}

class TimeTest : public ::testing::Test {
protected:
    TimeTest() { ::tzset(); }
    ~TimeTest() override { ::tzset(); }
    ScopedEnv m_zone{"TZ", "CST-8"}; // eight hours east of UTC, no daylight saving
};

TEST_F(TimeTest, TimeTextsAreLocalTimesStoredInUtc) {
    ::tzset();
    struct Case {
        const char* text;
        int type;
        const char* stored;
    } cases[] = {
        {"20240102030405", V_ASN1_GENERALIZEDTIME, "20240101190405Z"},
        {"202401020304xx", V_ASN1_GENERALIZEDTIME, "20240101190400Z"}, // seconds without digits are 0
        {"20240102030405", V_ASN1_UTCTIME, "240101190405Z"},
        {"20240102030405Z", V_ASN1_GENERALIZEDTIME, "20240102030405Z"}, // ending in Z: kept as it is
        {"20240102030405Z", V_ASN1_UTCTIME, ""}, // not a UTCTime: the time stays as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Str time = NewStr(c.type == V_ASN1_UTCTIME ? Kind::UtcTime : Kind::GenTime);
        ASSERT_EQ(SetTimeFromText(time.get(), c.text), 1);
        EXPECT_EQ(StrText(time.get()), c.stored);
    }
}

TEST_F(TimeTest, ShortTextsAreNowAndBadDigitFormsFail) {
    ::tzset();
    Str time = NewStr(Kind::GenTime);
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(SetTimeFromText(time.get(), "202401020304"), 1); // 12 digits: shorter than 14
    std::tm stored{};
    ASSERT_EQ(ASN1_TIME_to_tm(time.get(), &stored), 1);
    EXPECT_LE(std::abs(timegm(&stored) - before), 5);
    EXPECT_EQ(SetTimeFromText(time.get(), nullptr), 1);

    ASN1_STRING_set(time.get(), "20200101000000Z", -1);
    EXPECT_EQ(SetTimeFromText(time.get(), "20241302030405"), 0); // month 13
    EXPECT_EQ(SetTimeFromText(time.get(), "2024a102030405"), 0);
    EXPECT_EQ(SetTimeFromText(time.get(), "2024010203040XZ"), 1); // an invalid Z text is ignored
    EXPECT_EQ(StrText(time.get()), "20200101000000Z");

    Str other = NewStr(Kind::Printable);
    EXPECT_EQ(SetTimeFromText(other.get(), "20240102030405"), 1); // not a time: left alone
    EXPECT_EQ(StrText(other.get()), "");
}

} // namespace
