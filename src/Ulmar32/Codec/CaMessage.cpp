/*
 * Encodes and decodes the body CHOICE of a message through one table that ties each context tag to
 * a type code, a direction and a pair of codec functions. Encoding looks a row up by type code,
 * decoding by tag, and the body's side decides which rows count, so a side cannot read back what
 * it writes itself. The record inside the explicit tag is left to the engine, which in turn calls
 * these functions whenever it meets a CaBody.
 */
#include "CaMessage.h"
#include "DerEngine.h"

namespace ulmar::der {
namespace {

struct Alternative {
    uint32_t tag;
    int code;
    bool request;
    int (*encode)(const CaBody&, unsigned char**);
    bool (*decode)(CaBody&, Reader&);
};

// Builds the row for T. Tag 50 gives code 178 and tag 106 gives 234, while 900 stays 900.
template <class T> Alternative Alt(uint32_t tag, bool request) {
    const int code = tag < 128 ? 128 + static_cast<int>(tag) : static_cast<int>(tag);
    return {tag, code, request,
            [](const CaBody& body, unsigned char** cursor) {
                // If the body holds another type than its code promises, nothing is written and
                // the length is 0.
                const T* value = body.As<T>();
                return value ? engine::EncodeValue(*value, Field{}, cursor) : 0;
            },
            [](CaBody& body, Reader& reader) {
                auto value = std::make_unique<T>();
                if (!engine::DecodeValue(*value, Field{}, reader))
                    return false;
                body.value = std::move(value);
                return true;
            }};
}

const Alternative kAlternatives[] = {
    Alt<NewCertRequest>(0, true),       Alt<NewCertResponse>(1, false),    Alt<ExtendCertRequest>(2, true),
    Alt<ExtendCertResponse>(3, false),  Alt<RevokeCertRequest>(4, true),   Alt<RevokeCertResponse>(5, false),
    Alt<NewCertRequest>(50, true),      Alt<NewCertResponse>(51, false),   Alt<GetCertRequest>(100, true),
    Alt<GetCertResponse>(101, false),   Alt<QueryCertRequest>(106, true),  Alt<QueryCertResponse>(107, false),
    Alt<RaRegRequest>(900, true),       Alt<RaRegResponse>(901, false),    Alt<CaError>(999, false),
};

// The client writes requests and reads replies; the authority the other way round.
bool Writes(Side side, const Alternative& alternative) { return alternative.request == (side == Side::Client); }

} // namespace

int CaBody::Encode(const CaBody& body, unsigned char** cursor) {
    for (const Alternative& alternative : kAlternatives) {
        if (alternative.code != body.type || !Writes(body.side, alternative))
            continue;
        // A null cursor only measures: the header needs the content length before the content is
        // written. Both 0 (no value) and a negative error are handed on.
        const int content = alternative.encode(body, nullptr);
        if (content <= 0)
            return content;
        const int header = static_cast<int>(WriteHeader(0xA0, alternative.tag, static_cast<size_t>(content), cursor));
        // The header already states the measured length, so the second pass must produce exactly
        // that.
        if (cursor && alternative.encode(body, cursor) != content)
            return -1;
        return header + content;
    }
    return 0;
}

bool CaBody::Decode(CaBody& body, Reader& reader) {
    Header h;
    if (!reader.Peek(h))
        return reader.Fail(ASN1_R_BAD_OBJECT_HEADER);
    const Alternative* found = nullptr;
    if (h.tagClass == 0x80)
        for (const Alternative& alternative : kAlternatives)
            if (alternative.tag == h.number && !Writes(body.side, alternative))
                found = &alternative;
    if (!found)
        return reader.Fail(kReasonUnknownChoice);
    // An explicit tag wraps a complete element, so it must be constructed and cannot be empty.
    if (!h.constructed || (!h.indefinite && h.length == 0))
        return reader.Fail(ASN1_R_BAD_OBJECT_HEADER);
    reader.Skip(h.headerLength);
    if (h.indefinite) {
        // The end is not known in advance, so the record is read from the outer reader and the two
        // zero octets must follow it.
        if (!found->decode(body, reader))
            return false;
        if (!reader.TakeEndOfContents())
            return reader.Fail(ASN1_R_MISSING_EOC);
    } else {
        Reader content = reader.Take(h.length);
        if (!found->decode(body, content))
            return false;
        if (!content.AtEnd())
            return content.Fail(ASN1_R_EXPLICIT_LENGTH_MISMATCH);
    }
    // Set last, so a failed decode leaves the type as it was.
    body.type = found->code;
    return true;
}

} // namespace ulmar::der

using namespace ulmar::der;

// Decode<CaBody> builds a client body, which reads replies; to read requests, use DecodeInto on an
// object constructed with Side::Authority.
ULMAR_DER_CODEC(CaMessage)
ULMAR_DER_CODEC(CaBody)
