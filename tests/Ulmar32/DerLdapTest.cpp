// The LDAP messages of the directory look-up: the search request's octets, the replies read.

#include "Codec/Ldap.h"
#include "DerSupport.h"

namespace {

using namespace ulmar::der;

std::unique_ptr<Filter> Equality(const char* type, const char* value) {
    auto filter = std::make_unique<Filter>();
    auto assertion = std::make_unique<AttributeValueAssertion>();
    ASN1_STRING_set(assertion->attributeDesc.get(), type, -1);
    ASN1_STRING_set(assertion->assertionValue.get(), value, -1);
    filter->type = 0x83;
    filter->value = std::move(assertion);
    return filter;
}

TEST(DerLdapTest, ASearchRequestIsWrittenWithItsFilterSetInDerOrder) {
    LDAPMessage message;
    ASN1_INTEGER_set(message.messageID.get(), 2);
    auto search = std::make_unique<SearchRequest>();
    ASN1_STRING_set(search->baseObject.get(), "o=x", -1);
    ASN1_ENUMERATED_set(search->scope.get(), 2);
    auto both = std::make_unique<Filter>();
    both->type = 0x80;
    List<std::unique_ptr<Filter>> members = EmptyList<std::unique_ptr<Filter>>();
    members->push_back(Equality("cn", "b"));
    members->push_back(Equality("cn", "a"));
    both->value = std::move(members);
    search->filter = std::move(both);
    search->attributes->push_back(NewText(Kind::Octet, "userCertificate;binary"));
    message.protocolOp->type = 0x43;
    message.protocolOp->value = std::move(search);

    const Octets a = Tlv(0xA3, {Text(0x04, "cn"), Text(0x04, "a")});
    const Octets b = Tlv(0xA3, {Text(0x04, "cn"), Text(0x04, "b")});
    const Octets expected =
        Tlv(0x30, {X("02 01 02"), Tlv(0x63, {Text(0x04, "o=x"), X("0A 01 02"), X("0A 01 00"), X("02 01 00"), X("02 01 00"),
                                             X("01 01 00"), Tlv(0xA0, {a, b}),
                                             Tlv(0x30, {Text(0x04, "userCertificate;binary")})})});
    EXPECT_EQ(HexOf(EncodeToBytes(message)), HexOf(expected));
}

TEST(DerLdapTest, TheRepliesOfASearchAreRead) {
    // An entry with one attribute of two values, in the four-octet lengths some servers use.
    const Octets entry = X("30 84 00 00 00 2C 02 01 02 64 84 00 00 00 23 04 03 63 6E 3D"
                           "30 84 00 00 00 18 30 84 00 00 00 12 04 04 63 65 72 74 31 84 00 00 00 06 04 01 41 04 01 42");
    auto message = DecodeBytes<LDAPMessage>(entry);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->protocolOp->type, 0x44);
    auto* result = std::get_if<std::unique_ptr<SearchResultEntry>>(&message->protocolOp->value);
    ASSERT_TRUE(result && *result);
    EXPECT_EQ(StrText((*result)->objectName.get()), "cn=");
    ASSERT_EQ((*result)->attributes->size(), 1u);
    const PartialAttribute& attribute = *(*(*result)->attributes)[0];
    EXPECT_EQ(StrText(attribute.type.get()), "cert");
    ASSERT_EQ(attribute.vals->size(), 2u);
    EXPECT_EQ(StrText((*attribute.vals)[1].get()), "B");

    auto done = DecodeBytes<LDAPMessage>(Tlv(0x30, {X("02 01 02"), Tlv(0x65, {X("0A 01 20"), Text(0x04, ""), Text(0x04, "no such object")})}));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->protocolOp->type, 0x45);
    auto* status = std::get_if<std::unique_ptr<LDAPResult>>(&done->protocolOp->value);
    ASSERT_TRUE(status && *status);
    EXPECT_EQ(ASN1_ENUMERATED_get((*status)->resultCode.get()), 32);
    EXPECT_EQ(StrText((*status)->errorMessage.get()), "no such object");

    auto bind = DecodeBytes<LDAPMessage>(Tlv(0x30, {X("02 01 01"), Tlv(0x61, {X("0A 01 00"), Text(0x04, ""), Text(0x04, ""),
                                                                               Tlv(0xA3, {Text(0x04, "ldap://b")}), Text(0x87, "sasl")})}));
    ASSERT_TRUE(bind);
    auto* bound = std::get_if<std::unique_ptr<BindResponse>>(&bind->protocolOp->value);
    ASSERT_TRUE(bound && *bound);
    ASSERT_TRUE((*bound)->referral);
    EXPECT_EQ(StrText((*(*bound)->referral)[0].get()), "ldap://b");
    EXPECT_EQ(StrText((*bound)->serverSaslCreds.get()), "sasl");

    auto reference = DecodeBytes<LDAPMessage>(Tlv(0x30, {X("02 01 02"), Tlv(0x73, {Text(0x04, "ldap://c/"), Text(0x04, "ldap://d/")})}));
    ASSERT_TRUE(reference);
    auto* urls = std::get_if<std::unique_ptr<SearchResultReference>>(&reference->protocolOp->value);
    ASSERT_TRUE(urls && *urls);
    EXPECT_EQ((*urls)->urls->size(), 2u);

    ERR_clear_error();
    EXPECT_FALSE(DecodeBytes<LDAPMessage>(Tlv(0x30, {X("02 01 02"), Tlv(0x78, {X("0A 01 00"), Text(0x04, ""), Text(0x04, "")})})));
    EXPECT_EQ(LastAsn1Reason(), kReasonUnknownChoice);
}

} // namespace
