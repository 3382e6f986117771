#pragma once
// The LDAPv3 messages of the directory look-up: a search request out; bind and search results in.

#include "Asn1Types.h"

namespace ulmar::der {

struct AttributeValueAssertion {
    Str attributeDesc = NewStr(Kind::Octet);
    Str assertionValue = NewStr(Kind::Octet);
    template <class V> void Fields(V& v) {
        v(attributeDesc, Of(Kind::Octet));
        v(assertionValue, Of(Kind::Octet));
    }
};

// and [0], or [1] (SET OF Filter), equalityMatch [3]; the type code is the identifier octet
// without its constructed bit (0x80, 0x81, 0x83).
struct Filter {
    static constexpr bool kChoice = true;
    int type = -1;
    std::variant<std::monostate, List<std::unique_ptr<Filter>>, std::unique_ptr<AttributeValueAssertion>> value;

    static int Encode(const Filter& filter, unsigned char** cursor);
    static bool Decode(Filter& filter, Reader& reader);
    static bool Matches(const Header&) { return true; }
};

struct SearchRequest {
    Str baseObject = NewStr(Kind::Octet);
    Str scope = NewStr(Kind::Enumerated);
    Str derefAliases = NewStr(Kind::Enumerated);
    Str sizeLimit = NewStr(Kind::Integer);
    Str timeLimit = NewStr(Kind::Integer);
    bool typesOnly = false;
    std::unique_ptr<Filter> filter = Make<Filter>();
    List<Str> attributes = EmptyList<Str>();
    template <class V> void Fields(V& v) {
        v(baseObject, Of(Kind::Octet));
        v(scope, Of(Kind::Enumerated));
        v(derefAliases, Of(Kind::Enumerated));
        v(sizeLimit, Of(Kind::Integer));
        v(timeLimit, Of(Kind::Integer));
        v(typesOnly, Of(Kind::Boolean));
        v(filter, Field{});
        v(attributes, Of(Kind::Octet));
    }
};

struct LDAPResult {
    Str resultCode;
    Str matchedDN;
    Str errorMessage;
    List<Str> referral;
    template <class V> void Fields(V& v) {
        v(resultCode, Of(Kind::Enumerated));
        v(matchedDN, Of(Kind::Octet));
        v(errorMessage, Of(Kind::Octet));
        v(referral, Optional(Implicit(3, Of(Kind::Octet))));
    }
};

struct BindResponse : LDAPResult {
    Str serverSaslCreds;
    template <class V> void Fields(V& v) {
        LDAPResult::Fields(v);
        v(serverSaslCreds, Optional(Implicit(7, Of(Kind::Octet))));
    }
};

struct PartialAttribute {
    Str type;
    List<Str> vals;
    template <class V> void Fields(V& v) {
        v(type, Of(Kind::Octet));
        v(vals, SetOf(Of(Kind::Octet)));
    }
};

struct SearchResultEntry {
    Str objectName;
    List<std::unique_ptr<PartialAttribute>> attributes;
    template <class V> void Fields(V& v) {
        v(objectName, Of(Kind::Octet));
        v(attributes, Field{});
    }
};

// searchResRef: its LDAP URLs.
struct SearchResultReference {
    List<Str> urls;
};

// The operation of a message, [APPLICATION n] IMPLICIT; the type code is the identifier octet
// without its constructed bit: 0x43 searchRequest out; 0x41 bindResponse, 0x44 searchResEntry,
// 0x45 searchResDone, 0x53 searchResRef in.
struct ProtocolOp {
    static constexpr bool kChoice = true;
    int type = -1;
    std::variant<std::monostate, std::unique_ptr<SearchRequest>, std::unique_ptr<BindResponse>,
                 std::unique_ptr<SearchResultEntry>, std::unique_ptr<LDAPResult>, std::unique_ptr<SearchResultReference>>
        value;

    static int Encode(const ProtocolOp& op, unsigned char** cursor);
    static bool Decode(ProtocolOp& op, Reader& reader);
    static bool Matches(const Header&) { return true; }
};

struct LDAPMessage {
    Str messageID = NewStr(Kind::Integer);
    std::unique_ptr<ProtocolOp> protocolOp = Make<ProtocolOp>();
    template <class V> void Fields(V& v) {
        v(messageID, Of(Kind::Integer));
        v(protocolOp, Field{});
    }
};

} // namespace ulmar::der
