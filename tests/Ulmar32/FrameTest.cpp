// The frame: DER integers, toolkit buffers, the byte-array mode and ending the provider.

#include "Frame.h"
#include "ToolkitEnv.h"

#include <openssl/asn1.h>

#include <cstring>

namespace {

using FrameTest = ToolkitTest;

TEST_F(FrameTest, LongToAsn1WritesMinimalDerOrRefusesASmallBuffer) {
    struct Case {
        int value;
        std::string der;
    };
    const Case cases[] = {
        {0, "020100"}, {-1, "0201ff"}, {127, "02017f"}, {128, "02020080"}, {-128, "020180"},
        {-129, "0202ff7f"}, {2147483647, "02047fffffff"}, {-2147483647 - 1, "020480000000"},
    };
    for (const Case& c : cases) {
        unsigned char buffer[8] = {};
        EXPECT_EQ(CR_LongToAsn1(c.value, buffer, sizeof buffer), ULMAR_DONE) << c.value;
        EXPECT_EQ(Hex(buffer, buffer[1] + 2u), c.der) << c.value;
        int back = 12345;
        EXPECT_EQ(CR_Asn1ToLong(buffer, sizeof buffer, &back), ULMAR_DONE) << c.value;
        EXPECT_EQ(back, c.value);
    }
    unsigned char small[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(CR_LongToAsn1(128, small, 2), ULMAR_ERR_BUFFER_SMALL);
    EXPECT_EQ(CR_LongToAsn1(128, small, -5), ULMAR_ERR_BUFFER_SMALL);
    EXPECT_EQ(Hex(small, 4), "aaaaaaaa");
}

TEST_F(FrameTest, Asn1ToLongRefusesWhatIsNoIntegerOfThirtyTwoBits) {
    const unsigned char bitString[] = {0x03, 0x02, 0x00, 0x80};
    const unsigned char integer[] = {0x02, 0x02, 0x00, 0x80};
    const unsigned char tooWide[] = {0x02, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00};
    const unsigned char cut[] = {0x02, 0x04, 0x01};
    int value = 7;
    EXPECT_EQ(CR_Asn1ToLong(bitString, sizeof bitString, &value), ULMAR_ERR_DECODE);
    EXPECT_EQ(CR_Asn1ToLong(tooWide, sizeof tooWide, &value), ULMAR_ERR_DECODE);
    EXPECT_EQ(CR_Asn1ToLong(cut, sizeof cut, &value), ULMAR_ERR_DECODE);
    EXPECT_EQ(CR_Asn1ToLong(integer, 0, &value), ULMAR_ERR_DECODE);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(CR_Asn1ToLong(nullptr, 4, &value), ULMAR_ERR_ARGUMENT);
    EXPECT_EQ(CR_Asn1ToLong(integer, 4, nullptr), ULMAR_ERR_ARGUMENT);
    EXPECT_EQ(CR_Asn1ToLong(integer, sizeof integer, &value), ULMAR_DONE);
    EXPECT_EQ(value, 128);
}

TEST_F(FrameTest, GetMemCopiesAndReleasesOnlyAWholeRequest) {
    unsigned char* buffer = ulmar::AllocBuffer(3);
    std::memcpy(buffer, "abc", 3);
    char target[4] = "xyz";
    CR_GetMem(buffer, 0, target); // keeps the buffer, as designed
    CR_GetMem(nullptr, 3, target);
    EXPECT_STREQ(target, "xyz");
    CR_GetMem(buffer, 3, target); // releases it: a leak checker sees any other outcome
    EXPECT_STREQ(target, "abc");
    CR_FreeMem(nullptr);
}

TEST_F(FrameTest, FinalizeWithoutAProviderReportsTheStartedMark) {
    EXPECT_EQ(CR_Finalize(), 1);
    ScopedEnv module("ULMAR_PKCS11_MODULE", "/nonexistent/libnothing.so");
    ulmar::StartProvider();
    const int mark = CR_Finalize();
    EXPECT_NE(mark, 0);
    EXPECT_NE(mark, 1);
    EXPECT_EQ(CR_Finalize(), mark);
}

TEST_F(FrameTest, VbVarToArrayConvertsTextAndCopiesArrays) {
    // "AB委" in UTF-16: the Big5 form of 委 is two bytes (A9 65).
    const uint16_t units[] = {u'A', u'B', 0x59D4};
    BSTR text = VbAllocString(units, 3);
    VARIANT variant{};
    variant.vt = VT_BSTR;
    variant.bstrVal = text;
    SAFEARRAY* array = nullptr;
    EXPECT_EQ(CR_VbVarToArray(&variant, &array), 4);
    ASSERT_TRUE(array);
    EXPECT_EQ(array->rgsabound[0].cElements, 4u);
    EXPECT_EQ(Hex(static_cast<unsigned char*>(array->pvData), 4), "4142a965");

    // By reference, into the existing array, which is re-dimensioned with lower bound 0.
    array->rgsabound[0].lLbound = 5;
    variant.vt = VT_BSTR | VT_BYREF;
    variant.pbstrVal = &text;
    EXPECT_EQ(CR_VbVarToArray(&variant, &array), 4);
    EXPECT_EQ(array->rgsabound[0].lLbound, 0);

    SAFEARRAY* source = VbArrayCreate(1, 3);
    std::memcpy(source->pvData, "\x01\x02\x03", 3);
    variant.vt = VT_ARRAY | VT_UI1;
    variant.parray = source;
    EXPECT_EQ(CR_VbVarToArray(&variant, &array), 0);
    EXPECT_EQ(array->rgsabound[0].cElements, 3u);
    EXPECT_EQ(Hex(static_cast<unsigned char*>(array->pvData), 3), "010203");

    // Any other type: its code, the array as it was.
    VARIANT number{};
    number.vt = VT_I4;
    number.lVal = 42;
    EXPECT_EQ(CR_VbVarToArray(&number, &array), VT_I4);
    EXPECT_EQ(array->rgsabound[0].cElements, 3u);
    EXPECT_EQ(CR_VbVarToArray(nullptr, &array), ULMAR_ERR_ARGUMENT);

    VbArrayDestroy(source);
    VbArrayDestroy(array);
    VbFreeString(text);
}

TEST_F(FrameTest, ByteArrayModeFillsTheCallersArrayAndLeavesItOnFailure) {
    const unsigned char key[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    const unsigned char iv[8] = {};
    const unsigned char data[5] = {'h', 'e', 'l', 'l', 'o'};

    // Normal mode: the reference bytes, and the outputs cleared by a failure.
    unsigned char* cipher = nullptr;
    int length = 0;
    ASSERT_EQ(CR_3DesEncrypt(key, 24, iv, data, 5, &cipher, &length), 0);
    const std::string expected = Hex(cipher, static_cast<size_t>(length));
    unsigned char* stale = cipher;
    EXPECT_EQ(CR_3DesEncrypt(key, 8, iv, data, 5, &cipher, &length), ULMAR_ERR_KEY);
    EXPECT_EQ(cipher, nullptr);
    EXPECT_EQ(length, 0);
    CR_FreeMem(stale);

    CR_VbInit();
    SAFEARRAY* array = VbArrayCreate(3, 1);
    auto* out = reinterpret_cast<unsigned char**>(&array);
    ASSERT_EQ(CR_3DesEncrypt(key, 24, iv, data, 5, out, &length), 0);
    EXPECT_EQ(length, 8);
    EXPECT_EQ(array->rgsabound[0].lLbound, 3); // an existing array keeps its lower bound
    EXPECT_EQ(Hex(static_cast<unsigned char*>(array->pvData), array->rgsabound[0].cElements), expected);
    EXPECT_EQ(CR_3DesEncrypt(key, 32, iv, data, 5, out, &length), ULMAR_ERR_KEY);
    EXPECT_EQ(Hex(static_cast<unsigned char*>(array->pvData), array->rgsabound[0].cElements), expected);
    VbArrayDestroy(array);

    SAFEARRAY* created = nullptr;
    ASSERT_EQ(CR_3DesEncrypt(key, 24, iv, data, 5, reinterpret_cast<unsigned char**>(&created), &length), 0);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->rgsabound[0].lLbound, 0);
    EXPECT_EQ(created->rgsabound[0].cElements, 8u);
    VbArrayDestroy(created);
}

TEST_F(FrameTest, KeyUsageMaskAndBitStringAgree) {
    ASN1_BIT_STRING* bits = ASN1_BIT_STRING_new();
    ulmar::MaskToBitString(bits, 15);
    // digitalSignature .. dataEncipherment: the first four bits of the first octet.
    ASSERT_EQ(ASN1_STRING_length(bits), 1);
    EXPECT_EQ(ASN1_STRING_get0_data(bits)[0], 0xF0);
    EXPECT_EQ(ulmar::BitStringToMask(bits), 15u);
    ulmar::MaskToBitString(bits, 1u << 31 | 64);
    EXPECT_EQ(ulmar::BitStringToMask(bits), 15u | 64u | 1u << 31);
    EXPECT_EQ(ulmar::BitStringToMask(nullptr), 0u);
    ulmar::MaskToBitString(nullptr, 3);
    ASN1_BIT_STRING_free(bits);
}

} // namespace
