// The toolkit's own DER structures: the common field rules, the body CHOICE, and the octets the
// CA expects of the request bodies.

#include "Codec/CaMessage.h"
#include "Codec/Fill.h"
#include "Codec/FileContents.h"
#include "DerSupport.h"

#include <openssl/objects.h>
#include <openssl/x509.h>

#include <cstring>

namespace {

using namespace ulmar::der;

// Checks the toolkit's DER structures against octets written out by hand, in both directions.
// Encoding tests fill a structure and compare the bytes; decoding tests build input from nested
// tags and look at the fields, or at the reason left in the OpenSSL error queue. Much of it turns
// on what a missing field becomes, an empty text or a null pointer, since that differs between
// structures. The message tests also separate the two sides: the toolkit writes requests and reads
// replies, and the authority side reads the requests.
const Octets kSha1Algorithm = X("30 09 06 05 2B 0E 03 02 1A 05 00");

TEST(DerCodecTest, ADirNameOfEmptyTextsStillWritesItsFourFields) {
    DirName name;
    // Each field is an explicit tag around an empty PrintableString, 4 bytes, and four of them
    // give the length 0x10.
    EXPECT_EQ(HexOf(EncodeToBytes(name)), "30 10 A0 02 13 00 A1 02 13 00 A2 02 13 00 A3 02 13 00");
}

// The decoder fills texts that already exist, so a field missing from the input reads as an empty
// text and not as null.
TEST(DerCodecTest, DecodingADirNameKeepsTheCreatedTextsOfMissingFields) {
    auto name = DecodeBytes<DirName>(Tlv(0x30, {Tlv(0xA3, {Text(0x13, "CN1")})}));
    ASSERT_TRUE(name);
    EXPECT_EQ(StrText(name->countryName.get()), "");
    EXPECT_EQ(StrText(name->organizationName.get()), "");
    EXPECT_EQ(StrText(name->organizationalUnitName.get()), "");
    EXPECT_EQ(StrText(name->commonName.get()), "CN1");
}

TEST(DerCodecTest, DecodeFailuresLeaveTheCursorAndRecordTheirReason) {
    struct Case {
        const char* what;
        Octets bytes;
        int reason;
    } cases[] = {
        // Fields out of order: [0] after [3] is content left inside the SEQUENCE.
        {"content left", Tlv(0x30, {Tlv(0xA3, {Text(0x13, "a")}), Tlv(0xA0, {Text(0x13, "b")})}),
         ASN1_R_SEQUENCE_LENGTH_MISMATCH},
        {"not a SEQUENCE", Tlv(0x31, {}), ASN1_R_BAD_OBJECT_HEADER},
        {"length past the input", X("30 05 A0 02 13 00"), ASN1_R_BAD_OBJECT_HEADER},
        {"indefinite EXPLICIT without end-of-contents", X("30 06 A0 80 13 02 41 42"), ASN1_R_MISSING_EOC},
        {"wrong type inside the wrapper", Tlv(0x30, {Tlv(0xA0, {Text(0x16, "a")})}), ASN1_R_BAD_OBJECT_HEADER},
        {"empty input", Octets{}, ASN1_R_HEADER_TOO_LONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reason is read from OpenSSL's error queue, so whatever an earlier case left there
        // has to go first.
        ERR_clear_error();
        Octets bytes = c.bytes;
        // In the case with the length past the input, the SEQUENCE announces 5 bytes and 4 follow.
        // This extra byte would make up the difference for a decoder that ignored the length it
        // was given.
        bytes.push_back(0); // never read past the given length
        const unsigned char* cursor = bytes.data();
        EXPECT_FALSE(Decode<DirName>(&cursor, static_cast<long>(c.bytes.size())));
        // The cursor moves only on success, so after a failure the caller still points at the
        // start of the value.
        EXPECT_EQ(cursor, bytes.data());
        EXPECT_EQ(LastAsn1Reason(), c.reason);
    }
}

TEST(DerCodecTest, AnIndefiniteExplicitFieldWithItsEndOfContentsDecodes) {
    // The outer SEQUENCE has a definite length that counts the two end-of-contents bytes: 2 for
    // the tag, 4 for the text and 2 for the end make 8.
    auto name = DecodeBytes<DirName>(X("30 08 A1 80 13 02 41 42 00 00"));
    ASSERT_TRUE(name);
    EXPECT_EQ(StrText(name->organizationName.get()), "AB");
}

TEST(DerCodecTest, ADirNameBmpWritesOnlyItsNonEmptyTexts) {
    NameBmpRecord record{};
    std::strcpy(record.organisation, "Org");
    std::strcpy(record.commonName, "\xA4\xA4"); // 中 in code page 950
    DirNameBmp name;
    // The unit stays empty in the zeroed record, so its field is left null and [1] is skipped. The
    // common name keeps its tag [2], and its two local bytes become the single character 4E 2D.
    ASSERT_EQ(FillDirNameBmp(&name, &record), 1);
    EXPECT_FALSE(name.organizationalUnitName);
    EXPECT_EQ(HexOf(EncodeToBytes(name)), "30 10 A0 08 1E 06 00 4F 00 72 00 67 A2 04 1E 02 4E 2D");
}

TEST(DerCodecTest, AHashListWritesItsListsOnlyWhenTheyHaveElements) {
    HashList list;
    ASSERT_EQ(SetAlgorithm(list.hashAlgorithm.get(), NID_sha1), 1);
    // An optional list that exists without elements encodes like an absent one, so no empty
    // wrapper appears.
    list.certHashes.emplace(); // present but empty
    EXPECT_EQ(EncodeToBytes(list), Tlv(0x30, {kSha1Algorithm}));

    list.crlHashes.emplace();
    list.crlHashes->push_back(NewStr(Kind::Octet));
    ASN1_OCTET_STRING_set(list.crlHashes->back().get(), reinterpret_cast<const unsigned char*>("\xAA\xBB"), 2);
    EXPECT_EQ(EncodeToBytes(list), Tlv(0x30, {kSha1Algorithm, X("A1 06 30 04 04 02 AA BB")}));
}

TEST(DerCodecTest, AReplyHashListMayWrapItsListInIndefiniteForm) {
    auto list = DecodeBytes<HashList>(Tlv(0x30, {kSha1Algorithm, X("A0 80 30 04 04 02 AA BB 00 00")}));
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->certHashes);
    ASSERT_EQ(list->certHashes->size(), 1u);
    EXPECT_EQ(StrText((*list->certHashes)[0].get()), "\xAA\xBB");
    EXPECT_FALSE(list->crlHashes);
}

// The algorithm decides how the protection is encoded: an OCTET STRING for the cipher, a BIT
// STRING for the signature, and no field at all for the plain hash.
TEST(DerCodecTest, TheProtectionOfANewCertRequestFollowsItsAlgorithm) {
    struct Case {
        int nid;
        Octets tail; // what follows the algorithm identifier
    } cases[] = {
        {NID_des_ede3_cbc, X("04 08 01 02 03 05 05 06 07 08")},
        {NID_sha1WithRSAEncryption, X("03 05 00 01 02 03 05")},
        {NID_sha1, Octets{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(OBJ_nid2sn(c.nid));
        NewCertRequest request;
        ASSERT_EQ(SetAlgorithm(request.signedInfo->signatureAlgorithm.get(), NID_sha1WithRSAEncryption), 1);
        ASSERT_EQ(SetAlgorithm(request.protectionAlgorithm.get(), c.nid), 1);
        // The algorithm must be set before this line, because the string type is derived from it.
        // For SHA-1 the result is null, which the next check allows for.
        request.protection = NewStr(ProtectionKind(request.protectionAlgorithm.get()));
        if (request.protection)
            ASN1_STRING_set(request.protection.get(), "\x01\x02\x03\x05\x05\x06\x07\x08", c.nid == NID_des_ede3_cbc ? 8 : 4);
        const Octets bytes = EncodeToBytes(request);
        unsigned char* der = nullptr;
        const int algorithmLength = i2d_X509_ALGOR(request.protectionAlgorithm.get(), &der);
        const Octets algorithm(der, der + algorithmLength);
        OPENSSL_free(der);
        const Octets ending = Cat({algorithm, c.tail});
        // Without this guard the subtraction below could step in front of the first byte.
        ASSERT_GT(bytes.size(), ending.size());
        EXPECT_EQ(HexOf(Octets(bytes.end() - static_cast<long>(ending.size()), bytes.end())), HexOf(ending));

        // The CA reads the protection back by the same rule.
        auto decoded = DecodeBytes<NewCertRequest>(bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->protection != nullptr, !c.tail.empty());
    }
}

TEST(DerCodecTest, ARequestBodyOfHighTagIsWrittenInBase128) {
    CaBody body;
    auto request = std::make_unique<RaRegRequest>();
    ASSERT_EQ(SetAlgorithm(request->signatureAlgorithm.get(), NID_sha1WithRSAEncryption), 1);
    body.Set(kRaRegRequest, std::move(request));
    const Octets bytes = EncodeToBytes(body);
    const Octets value = EncodeToBytes(*body.As<RaRegRequest>());
    // Tag 900 is 7 * 128 + 4, written as 87 04 after the BF that announces a high tag. The single
    // length byte holds only while the value is shorter than 128 bytes.
    EXPECT_EQ(HexOf(Octets(bytes.begin(), bytes.begin() + 4)), HexOf(Cat({X("BF 87 04"), Octets{static_cast<unsigned char>(value.size())}})));
    EXPECT_EQ(bytes, Tlv(X("BF 87 04"), {value}));

    // A reply alternative, or no value, is not written by the toolkit.
    CaBody reply;
    reply.Set(kCaError, std::make_unique<CaError>());
    // Encoding reports failure as 0 here, both for an alternative the toolkit only receives and
    // for a body that was never set.
    EXPECT_EQ(Encode(&reply, nullptr), 0);
    EXPECT_EQ(Encode(std::make_unique<CaBody>().get(), nullptr), 0);
}

TEST(DerCodecTest, AReplyBodyDecodesOnlyAsAReplyAlternative) {
    const Octets error = Tlv(0x30, {X("02 01 07"), X("1E 04 00 4F 00 4B")});
    // The identifier BF 87 67 is tag 7 * 128 + 103 = 999, the error reply.
    auto body = DecodeBytes<CaBody>(Tlv(X("BF 87 67"), {error}));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->type, kCaError);
    ASSERT_TRUE(body->As<CaError>());
    EXPECT_EQ(ASN1_INTEGER_get(body->As<CaError>()->code.get()), 7);

    struct Case {
        const char* what;
        Octets identifier;
    } unknown[] = {{"[900] is a request", X("BF 87 04")}, {"[102] has no decoder", X("BF 66")},
                   {"[0] is a request", X("A0")}, {"a universal SEQUENCE", X("30")}};
    // The content is the same valid error each time, so only the identifier can be the cause of
    // the failure.
    for (const Case& c : unknown) {
        SCOPED_TRACE(c.what);
        ERR_clear_error();
        EXPECT_FALSE(DecodeBytes<CaBody>(Tlv(c.identifier, {error})));
        EXPECT_EQ(LastAsn1Reason(), kReasonUnknownChoice);
    }
    // A known alternative must be constructed and hold something.
    EXPECT_FALSE(DecodeBytes<CaBody>(X("BF 87 67 00")));
    // This is tag 999 again, but 9F lacks the constructed bit that BF has.
    EXPECT_FALSE(DecodeBytes<CaBody>(X("9F 87 67 02 05 00")));
}

TEST(DerCodecTest, AReplyMessageWithDigestTextAndIndefiniteBodyDecodes) {
    const Octets error = Tlv(0x30, {X("02 01 07"), X("1E 02 00 41")});
    // The digest and the version text are tagged implicitly, so their own type is not in the bytes
    // and the decoder has to supply it. The body sits in an explicit [2] of indefinite length.
    const Octets message = Tlv(0x30, {X("02 01 01"), Text(0x18, "20240101000000Z"), X("80 02 DD EE"),
                                      Text(0x81, "Qorca V1.0"), Cat({X("A2 80"), Tlv(X("BF 87 67"), {error}), X("00 00")})});
    auto decoded = DecodeBytes<CaMessage>(message);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(StrText(decoded->bodyDigest.get()), "\xDD\xEE");
    EXPECT_EQ(ASN1_STRING_type(decoded->bodyDigest.get()), V_ASN1_OCTET_STRING);
    EXPECT_EQ(StrText(decoded->versionText.get()), "Qorca V1.0");
    ASSERT_TRUE(decoded->body);
    EXPECT_EQ(decoded->body->type, kCaError);

    // Without a body the created one stays: type -1, no value.
    auto bare = DecodeBytes<CaMessage>(Tlv(0x30, {X("02 01 01"), Text(0x18, "20240101000000Z")}));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->bodyDigest);
    EXPECT_EQ(bare->body->type, -1);
    // And a message whose body has no value writes no empty [2] wrapper, which nobody could read.
    EXPECT_EQ(HexOf(EncodeToBytes(*bare)), HexOf(Tlv(0x30, {X("02 01 01"), Text(0x18, "20240101000000Z")})));
}

TEST(DerCodecTest, TheAuthorityReadsTheRequestsTheToolkitWrites) {
    CaMessage message;
    ASN1_INTEGER_set(message.version.get(), 1);
    ASSERT_EQ(SetTimeFromText(message.time.get(), "20240102030405Z"), 1);
    auto query = std::make_unique<QueryCertRequest>();
    query->searchId = NewText(Kind::Printable, "A123456789");
    message.body->Set(kQueryCertRequest, std::move(query));
    const Octets bytes = EncodeToBytes(message);

    EXPECT_FALSE(DecodeBytes<CaMessage>(bytes)); // the toolkit reads only replies
    // The side is chosen when the message is constructed and decides which body alternatives are
    // known. That is why the bytes are decoded into an existing object here.
    CaMessage received(Side::Authority);
    const unsigned char* cursor = bytes.data();
    ASSERT_TRUE(DecodeInto(received, &cursor, static_cast<long>(bytes.size())));
    ASSERT_EQ(received.body->type, kQueryCertRequest);
    const QueryCertRequest* got = received.body->As<QueryCertRequest>();
    ASSERT_TRUE(got);
    // The test never sets this tag; a new request brings it along.
    EXPECT_EQ(StrText(got->tag.get()), "UqDaCn3q");
    EXPECT_EQ(StrText(got->searchId.get()), "A123456789");
    EXPECT_FALSE(got->searchNameBmp);
    EXPECT_FALSE(got->searchText);
}

TEST(DerCodecTest, ARegistrationWithoutItsLastTextDecodesWithTextAbsent) {
    const Octets users = Tlv(0x30, {Tlv(0x30, {Tlv(0x30, {}), kSha1Algorithm, X("04 00"), X("0A 01 02")})});
    const Octets withoutText = Tlv(0x30, {X("0A 01 01"), X("0A 01 00"), Tlv(0x30, {}), users});
    auto registration = DecodeBytes<RaRegistration>(withoutText);
    ASSERT_TRUE(registration);
    // Unlike the texts of a DirName, this one turns null when it is missing, although a new
    // registration starts with a created text.
    EXPECT_FALSE(registration->text);
    ASSERT_EQ(registration->users->size(), 1u);
    const RaUserEntry& user = *(*registration->users)[0];
    EXPECT_FALSE(user.userText);
    EXPECT_EQ(ASN1_ENUMERATED_get(user.userCode.get()), 2);
    EXPECT_EQ(StrText(registration->organization->commonName.get()), "");

    auto withText = DecodeBytes<RaRegistration>(Tlv(0x30, {X("0A 01 01"), X("0A 01 00"), Tlv(0x30, {}), users, Text(0x13, "ok")}));
    ASSERT_TRUE(withText);
    EXPECT_EQ(StrText(withText->text.get()), "ok");
    // A new registration writes its created text and its empty user list.
    RaRegistration fresh;
    // The lengths add up to 3 + 3 + 18 + 2 + 2 = 28, or 0x1C. The empty user list is written as 30
    // 00, whereas a HashList leaves its empty lists out.
    EXPECT_EQ(HexOf(EncodeToBytes(fresh)), "30 1C 0A 01 00 0A 01 00 30 10 A0 02 13 00 A1 02 13 00 A2 02 13 00 A3 02 13 00 30 00 13 00");
}

} // namespace
