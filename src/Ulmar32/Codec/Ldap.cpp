/*
 * Encodes the search request and its filters, and decodes the operations that come back. LDAP
 * operations and filters are choices, so the code works from a type code and a variant that must
 * agree: encoding checks both and returns 0 on a mismatch, and decoding picks the variant's type
 * from the identifier octet.
 */
#include "Ldap.h"
#include "DerEngine.h"

namespace ulmar::der {

int Filter::Encode(const Filter& filter, unsigned char** cursor) {
    if (const auto* set = std::get_if<List<std::unique_ptr<Filter>>>(&filter.value)) {
        // The low five bits are the context tag number: 0x80 gives [0] and 0x81 gives [1]. The
        // list's elements are filters themselves, so conditions can nest.
        if ((filter.type == 0x80 || filter.type == 0x81) && *set)
            return engine::EncodeElement(*set, SetOf(Implicit(filter.type & 0x1F)), cursor);
    } else if (const auto* assertion = std::get_if<std::unique_ptr<AttributeValueAssertion>>(&filter.value)) {
        if (filter.type == 0x83 && *assertion)
            return engine::EncodeValue(**assertion, Implicit(3), cursor);
    }
    return 0;
}

// Filters are only written.
bool Filter::Decode(Filter&, Reader& reader) { return reader.Fail(kReasonUnknownChoice); }

int ProtocolOp::Encode(const ProtocolOp& op, unsigned char** cursor) {
    const auto* search = std::get_if<std::unique_ptr<SearchRequest>>(&op.value);
    if (op.type != 0x43 || !search || !*search)
        return 0;
    return engine::EncodeValue(**search, Application(3), cursor);
}

namespace {

// The operation is decoded into a fresh object and moved into op only on success, so a failed
// decode leaves the old value in place.
template <class T> bool DecodeOperation(ProtocolOp& op, Reader& reader, int number) {
    auto value = std::make_unique<T>();
    if (!engine::DecodeValue(*value, Application(number), reader))
        return false;
    op.value = std::move(value);
    return true;
}

} // namespace

bool ProtocolOp::Decode(ProtocolOp& op, Reader& reader) {
    Header h;
    if (!reader.Peek(h))
        return reader.Fail(ASN1_R_BAD_OBJECT_HEADER);
    // Bit 0x20 marks a constructed encoding. A search entry arrives as 0x64 and becomes 0x44.
    const int code = h.first & ~0x20;
    bool ok = false;
    switch (code) {
    case 0x41: ok = DecodeOperation<BindResponse>(op, reader, 1); break;
    case 0x44: ok = DecodeOperation<SearchResultEntry>(op, reader, 4); break;
    case 0x45: ok = DecodeOperation<LDAPResult>(op, reader, 5); break;
    case 0x53: {
        auto reference = std::make_unique<SearchResultReference>();
        // The element is the list of URLs itself, with no fields around it, so it is decoded
        // straight into urls. Tag number 19 is 0x13, which with the application class 0x40 gives
        // 0x53.
        ok = engine::DecodeElement(reference->urls, Application(19, Of(Kind::Octet)), reader);
        if (ok)
            op.value = std::move(reference);
        break;
    }
    default: return reader.Fail(kReasonUnknownChoice);
    }
    // Set only after the value is in place, so type and value change together.
    if (ok)
        op.type = code;
    return ok;
}

} // namespace ulmar::der

using namespace ulmar::der;

// LDAPMessage and ProtocolOp travel both ways; the other types go in one direction only.
// SearchResultReference needs no entry because ProtocolOp::Decode reads its list directly.
ULMAR_DER_CODEC(LDAPMessage)
ULMAR_DER_CODEC(ProtocolOp)
ULMAR_DER_ENCODER(SearchRequest)
ULMAR_DER_ENCODER(Filter)
ULMAR_DER_ENCODER(AttributeValueAssertion)
ULMAR_DER_DECODER(LDAPResult)
ULMAR_DER_DECODER(BindResponse)
ULMAR_DER_DECODER(SearchResultEntry)
ULMAR_DER_DECODER(PartialAttribute)
