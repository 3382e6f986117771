#include "msgbus/MsgPack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

struct ReaderCase {
    const char* name;
    std::string payload;
    MsgPackError error;
};

// Each payload is an array whose second element is faulty; the third must read as nil.
TEST(MsgPackReader, FirstErrorSticksAndLaterElementsReadAsNil) {
    const ReaderCase cases[] = {
        {"truncated string", Bytes({0x93, 0x01, 0xa5, 'a', 'b', 0x02}), MsgPackError::Invalid},
        {"reserved byte", Bytes({0x93, 0x01, 0xc1, 0x02}), MsgPackError::Invalid},
        {"extension", Bytes({0x93, 0x01, 0xd4, 0x01, 0x00, 0x02}), MsgPackError::Unsupported},
        {"truncated number", Bytes({0x93, 0x01, 0xcd, 0x01}), MsgPackError::Invalid},
        {"data ends", Bytes({0x93, 0x01}), MsgPackError::Invalid},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMsgPackReader reader(c.payload.data(), c.payload.size());
        EXPECT_EQ(reader.ReadTag().type, MsgPackType::Array);
        EXPECT_EQ(reader.ReadTag().u, 1u);
        const MsgPackTag faulty = reader.ReadTag();
        if (faulty.type == MsgPackType::Str) reader.ReadBytes(faulty.length);
        EXPECT_EQ(reader.Error(), c.error);
        const MsgPackTag after = reader.ReadTag();
        EXPECT_EQ(after.type, MsgPackType::Nil);
        EXPECT_EQ(after.u, 0u);
        EXPECT_TRUE(reader.ReadBytes(0).empty());
        EXPECT_EQ(reader.Error(), c.error);
    }
}

TEST(MsgPackReader, BoundedTextCopy) {
    struct Case {
        std::string text;
        size_t size;
        bool ok;
        MsgPackError error;
    };
    const Case cases[] = {
        {"0123456789abcde", 16, true, MsgPackError::None},     // 15 bytes fit with the NUL
        {"0123456789abcdef", 16, false, MsgPackError::TooBig}, // 16 bytes do not
        {std::string("ab\0c", 4), 16, false, MsgPackError::Type},
        {"", 1, true, MsgPackError::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string payload;
        CMsgPackWriter writer(payload);
        writer.WriteStr(c.text);
        writer.WriteUint(7);
        CMsgPackReader reader(payload.data(), payload.size());
        char dest[16];
        std::memset(dest, 'x', sizeof dest);
        const MsgPackTag tag = reader.ReadTag();
        EXPECT_EQ(reader.CopyText(tag.length, dest, c.size), c.ok);
        EXPECT_EQ(reader.Error(), c.error);
        EXPECT_STREQ(dest, c.ok ? c.text.c_str() : "");
        // The element after a refused text is not read.
        EXPECT_EQ(reader.ReadTag().u, c.ok ? 7u : 0u);
    }
}

TEST(MsgPackReader, TextCopyOfEveryShortLengthWritesTheTextAndItsNulOnly) {
    // Short texts are copied and searched for a NUL in words that overlap; long ones otherwise.
    // Bytes 0x01 and 0x80 and above are no NUL.
    const auto Pack = [](const std::string& text) {
        std::string payload;
        CMsgPackWriter writer(payload);
        writer.WriteStr(text);
        writer.WriteUint(7);
        return payload;
    };
    for (size_t length : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40}) {
        SCOPED_TRACE(length);
        std::string text;
        for (size_t k = 0; k < length; ++k)
            text += "A\x01\x80\xe4\xff~z"[k % 7];
        for (size_t at = 0; at < length; ++at) {
            std::string withNul = text;
            withNul[at] = '\0';
            const std::string payload = Pack(withNul);
            CMsgPackReader reader(payload.data(), payload.size());
            char dest[64] = "old";
            EXPECT_FALSE(reader.CopyText(reader.ReadTag().length, dest, sizeof dest)) << at;
            EXPECT_EQ(reader.Error(), MsgPackError::Type) << at;
            EXPECT_STREQ(dest, "") << at;
        }
        const std::string payload = Pack(text);
        CMsgPackReader reader(payload.data(), payload.size());
        char dest[64];
        std::memset(dest, 'x', sizeof dest);
        EXPECT_TRUE(reader.CopyText(reader.ReadTag().length, dest, length + 1));
        EXPECT_EQ(std::string(dest), text);
        EXPECT_EQ(dest[length + 1], 'x');
        EXPECT_EQ(reader.ReadTag().u, 7u);

        // The same text cut short by the end of the data.
        CMsgPackReader cut(payload.data(), payload.size() - 2);
        std::memset(dest, 'x', sizeof dest);
        EXPECT_FALSE(cut.CopyText(cut.ReadTag().length, dest, sizeof dest));
        EXPECT_EQ(cut.Error(), MsgPackError::Invalid);
        EXPECT_STREQ(dest, "");
    }
}

TEST(MsgPackWriter, IntegersKeepValueAndSignAtEveryWidth) {
    const int64_t signedValues[] = {0,
                                    1,
                                    127,
                                    128,
                                    255,
                                    256,
                                    65535,
                                    65536,
                                    -1,
                                    -32,
                                    -33,
                                    -128,
                                    -129,
                                    -32768,
                                    -32769,
                                    std::numeric_limits<int32_t>::min(),
                                    int64_t(std::numeric_limits<int32_t>::min()) - 1,
                                    std::numeric_limits<int64_t>::min(),
                                    std::numeric_limits<int64_t>::max()};
    std::string payload;
    CMsgPackWriter writer(payload);
    for (int64_t v : signedValues)
        writer.WriteInt(v);
    writer.WriteUint(std::numeric_limits<uint64_t>::max());
    writer.WriteDouble(-12.5);
    writer.WriteBin(std::string(300, 'b'));
    writer.WriteStr(std::string(70000, 's'));
    writer.StartMap(20);
    CMsgPackReader reader(payload.data(), payload.size());
    for (int64_t v : signedValues) {
        const MsgPackTag tag = reader.ReadTag();
        if (v < 0)
            EXPECT_EQ(tag.i, v);
        else
            EXPECT_EQ(tag.u, static_cast<uint64_t>(v));
    }
    EXPECT_EQ(reader.ReadTag().u, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(reader.ReadTag().d, -12.5);
    MsgPackTag tag = reader.ReadTag();
    EXPECT_EQ(tag.type, MsgPackType::Bin);
    EXPECT_EQ(reader.ReadBytes(tag.length), std::string(300, 'b'));
    tag = reader.ReadTag();
    EXPECT_EQ(tag.type, MsgPackType::Str);
    EXPECT_EQ(tag.length, 70000u);
    reader.ReadBytes(tag.length);
    tag = reader.ReadTag();
    EXPECT_EQ(tag.type, MsgPackType::Map);
    EXPECT_EQ(tag.length, 20u);
    EXPECT_EQ(reader.Error(), MsgPackError::None);
    EXPECT_EQ(reader.Remaining(), 0u);
}

TEST(MsgPackWriter, FixedBufferRefusesWhatDoesNotFitAndWritesNothingOfIt) {
    char buffer[8];
    CMsgPackWriter writer(buffer, sizeof buffer);
    writer.WriteStr("abc");  // 4 bytes
    writer.WriteStr("abcd"); // 5 more: does not fit
    EXPECT_EQ(writer.Error(), MsgPackError::TooBig);
    EXPECT_EQ(writer.Size(), 4u);
    writer.WriteNil(); // nothing after the first error
    EXPECT_EQ(writer.Size(), 4u);
}

TEST(MsgPackReader, SkipPassesNestedElementsAndStopsAtDamage) {
    std::string payload;
    CMsgPackWriter writer(payload);
    writer.StartArray(2);
    writer.StartMap(1);
    writer.WriteStr("k");
    writer.StartArray(2);
    writer.WriteBin("xy");
    writer.WriteDouble(1);
    writer.WriteNil();
    writer.WriteUint(9);
    CMsgPackReader reader(payload.data(), payload.size());
    reader.Skip();
    EXPECT_EQ(reader.ReadTag().u, 9u);
    EXPECT_EQ(reader.Error(), MsgPackError::None);

    CMsgPackReader cut(payload.data(), payload.size() - 3);
    cut.Skip();
    EXPECT_EQ(cut.Error(), MsgPackError::Invalid);
}

} // namespace
