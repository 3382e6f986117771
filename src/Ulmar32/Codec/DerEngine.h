/*
 * Turns records into DER and back by walking the members that each record lists in Fields(), with
 * overloads chosen by member type. Encoding runs from EncodeValue through a visitor to EncodeField
 * and EncodeElement, and wrappers go through it twice: once with a null cursor to measure, once to
 * write behind the header. Decoding mirrors this path, with a Reader window for each definite
 * content that must be used up exactly. Encoders return a length, 0 for nothing written or -1 for
 * failure; decoders return false after recording an error. The order of members in Fields() is the
 * order on the wire.
 */
#pragma once
// The codec behind every record: a member is encoded or decoded by its C++ type (OpenSSL leaf,
// standard X.509 type, record, list, CHOICE) and its field descriptor (tagging, optional).
// Included only by the files that instantiate the structures' codecs.

#include "Asn1Types.h"
#include "Der.h"

#include <openssl/asn1.h>
#include <openssl/asn1err.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <concepts>
#include <cstring>
#include <type_traits>
#include <vector>

namespace ulmar::der {

namespace engine {

// Used to recognise a string field and to restore its identifier before OpenSSL decodes an
// IMPLICIT one. Kind::None has no tag and gives 0.
constexpr uint8_t UniversalTag(Kind kind) {
    switch (kind) {
    case Kind::Boolean: return 0x01;
    case Kind::Integer: return 0x02;
    case Kind::Bit: return 0x03;
    case Kind::Octet: return 0x04;
    case Kind::Enumerated: return 0x0A;
    case Kind::Printable: return 0x13;
    case Kind::Ia5: return 0x16;
    case Kind::UtcTime: return 0x17;
    case Kind::GenTime: return 0x18;
    case Kind::Bmp: return 0x1E;
    case Kind::None: break;
    }
    return 0;
}

using StrI2d = int (*)(const ASN1_STRING*, unsigned char**);
using StrD2i = ASN1_STRING* (*)(ASN1_STRING**, const unsigned char**, long);
// The OpenSSL function pair for one string kind. Callers test each pointer and fail when it is
// null.
struct StringCodec {
    StrI2d i2d;
    StrD2i d2i;
};
StringCodec StringCodecOf(Kind kind);

// OpenSSL's codecs of the standard types.
template <class T> struct Ossl;
// The SEQUENCE types:
#define ULMAR_DER_OSSL(T)                                                                              \
    template <> struct Ossl<T> {                                                                       \
        static int I2d(const T* value, unsigned char** out) { return i2d_##T(value, out); }           \
        static T* D2i(const unsigned char** in, long length) { return d2i_##T(nullptr, in, length); } \
        static bool Matches(const Header& h) { return (h.first & ~0x20) == 0x10; }                     \
    };
ULMAR_DER_OSSL(X509_ALGOR)
ULMAR_DER_OSSL(X509_PUBKEY)
ULMAR_DER_OSSL(X509)
ULMAR_DER_OSSL(X509_CRL)
ULMAR_DER_OSSL(X509_VAL)
#undef ULMAR_DER_OSSL
template <> struct Ossl<GENERAL_NAME> {
    static int I2d(const GENERAL_NAME* value, unsigned char** out) { return i2d_GENERAL_NAME(value, out); }
    static GENERAL_NAME* D2i(const unsigned char** in, long length) { return d2i_GENERAL_NAME(nullptr, in, length); }
    // GENERAL_NAME is a CHOICE whose alternatives all carry context tags, so the class alone
    // identifies it.
    static bool Matches(const Header& h) { return h.tagClass == 0x80; }
};
template <> struct Ossl<ASN1_TYPE> {
    static int I2d(const ASN1_TYPE* value, unsigned char** out) { return i2d_ASN1_TYPE(value, out); }
    static ASN1_TYPE* D2i(const unsigned char** in, long length) { return d2i_ASN1_TYPE(nullptr, in, length); }
    // An ANY accepts whatever comes next, so as an optional field it is absent only when no valid
    // header follows.
    static bool Matches(const Header&) { return true; }
};

// CHOICE types bring their own codec (static Encode, Decode, Matches); every other class held
// by a plain unique_ptr is a record with Fields().
template <class T> concept Choice = requires { T::kChoice; };
// Decides between the two codecs for a unique_ptr member: a class without kChoice is walked
// through Fields().
template <class T> concept Record = std::is_class_v<T> && !Choice<T>;

// The tag is merged into a single octet, so a field's tag must stay below 31. Tag 2 in the context
// class gives 0xA2 when constructed and 0x82 when primitive.
inline uint8_t ImplicitIdentifier(const Field& f, bool constructed) {
    return static_cast<uint8_t>(f.tagClass | (constructed ? 0x20 : 0) | f.tag);
}

// ---- Presence --------------------------------------------------------------------------------

template <class T> bool Present(const Own<T>& m, const Field&) { return m != nullptr; }
// Kind::None switches a string field off: it is not written even when set, and DecodeField passes
// over it without reading.
inline bool Present(const Str& m, const Field& f) { return m != nullptr && f.kind != Kind::None; }
template <class R> bool Present(const std::unique_ptr<R>& m, const Field&) { return m != nullptr; }
// A missing list is left out; an empty one is written as an empty SEQUENCE or SET unless skipEmpty
// is set.
template <class E> bool Present(const List<E>& m, const Field& f) { return m && !(f.skipEmpty && m->empty()); }
// A boolean is written even when false.
inline bool Present(const bool&, const Field&) { return true; }

template <class T> void Clear(Own<T>& m) { m.reset(); }
template <class R> void Clear(std::unique_ptr<R>& m) { m.reset(); }
template <class E> void Clear(List<E>& m) { m.reset(); }
inline void Clear(bool& m) { m = false; }

// ---- Recognition of the next element (the identifier rules of OPTIONAL fields) ---------------

inline bool Matches(const Str&, const Field& f, const Header& h) { return (h.first & ~0x20) == UniversalTag(f.kind); }
inline bool Matches(const bool&, const Field&, const Header& h) { return h.first == 0x01; }
template <class T> bool Matches(const Own<T>&, const Field&, const Header& h) { return Ossl<T>::Matches(h); }
template <Record R> bool Matches(const std::unique_ptr<R>&, const Field&, const Header& h) {
    return (h.first & ~0x20) == 0x10;
}
template <Choice C> bool Matches(const std::unique_ptr<C>&, const Field&, const Header& h) { return C::Matches(h); }
template <class E> bool Matches(const List<E>&, const Field& f, const Header& h) {
    return h.first == (f.setOf ? 0x31 : 0x30);
}

// Decides from the next identifier alone whether the field is there; m only selects the overload.
// An explicit wrapper must be constructed, while for an implicit tag the constructed bit is
// ignored here because it depends on the type beneath.
template <class M> bool Recognised(const M& m, const Field& f, const Header& h) {
    if (f.tagging == Tagging::Explicit)
        return h.first == ImplicitIdentifier(f, true);
    if (f.tagging == Tagging::Implicit)
        return (h.first & ~0x20) == ImplicitIdentifier(f, false);
    return Matches(m, f, h);
}

// ---- Elements: one TLV, untagged or IMPLICIT -------------------------------------------------

// Encoded by OpenSSL, then the identifier octet replaced for IMPLICIT tagging.
inline int Retag(int length, unsigned char* start, const Field& f, unsigned char** cursor) {
    // The constructed bit comes from what OpenSSL wrote, so strings stay primitive and sequences
    // constructed. One octet replaces another, and the length does not change.
    if (length > 0 && cursor && f.tagging == Tagging::Implicit)
        *start = ImplicitIdentifier(f, (*start & 0x20) != 0);
    return length;
}

inline int EncodeElement(const Str& m, const Field& f, unsigned char** cursor) {
    // Remembered before the call, because i2d moves the cursor past the element and the identifier
    // is patched afterwards.
    unsigned char* start = cursor ? *cursor : nullptr;
    StrI2d i2d = StringCodecOf(f.kind).i2d;
    return i2d ? Retag(i2d(m.get(), cursor), start, f, cursor) : -1;
}

inline int EncodeElement(const bool& m, const Field&, unsigned char** cursor) {
    if (cursor) {
        unsigned char* p = *cursor;
        p[0] = 0x01, p[1] = 0x01, p[2] = m ? 0xFF : 0x00;
        *cursor += 3;
    }
    return 3;
}

template <class T> int EncodeElement(const Own<T>& m, const Field& f, unsigned char** cursor) {
    unsigned char* start = cursor ? *cursor : nullptr;
    return Retag(Ossl<T>::I2d(m.get(), cursor), start, f, cursor);
}

template <Record R> int EncodeContent(const R& record, unsigned char** cursor);

// Splits a one-octet identifier for WriteHeader: 0xA2 becomes class bits 0xA0 and number 2. A
// negative content length passes through as -1, so callers need only test the result.
inline int EncodeWrapped(uint8_t identifier, int contentLength, unsigned char** cursor) {
    if (contentLength < 0)
        return -1;
    return static_cast<int>(WriteHeader(identifier & 0xE0, identifier & 0x1F, static_cast<size_t>(contentLength), cursor));
}

// Measures the fields, writes the header, then writes the fields. A second pass of another length
// would contradict the header already written and is reported as -1.
template <Record R> int EncodeValue(const R& record, const Field& f, unsigned char** cursor) {
    const int content = EncodeContent(record, nullptr);
    const uint8_t identifier = f.tagging == Tagging::Implicit ? ImplicitIdentifier(f, true) : 0x30;
    const int header = EncodeWrapped(identifier, content, cursor);
    if (header < 0 || (cursor && EncodeContent(record, cursor) != content))
        return -1;
    return header + content;
}

// The field is ignored because a CHOICE has no identifier of its own to replace; ASN.1 allows it
// only an EXPLICIT tag, which EncodeField adds.
template <Choice C> int EncodeValue(const C& choice, const Field&, unsigned char** cursor) {
    return C::Encode(choice, cursor);
}

// Dereferences without a test. EncodeField checks presence first, but lists call this directly for
// their items, so a list must not hold a null record.
template <class R> int EncodeElement(const std::unique_ptr<R>& m, const Field& f, unsigned char** cursor) {
    return EncodeValue(*m, f, cursor);
}

template <class E> int EncodeElement(const List<E>& m, const Field& f, unsigned char** cursor) {
    // The items inherit the kind of the list's field but not its tag, which belongs to the list as
    // a whole.
    Field element = f;
    element.tagging = Tagging::None;
    uint8_t identifier = f.setOf ? 0x31 : 0x30;
    if (f.tagging == Tagging::Implicit)
        identifier = ImplicitIdentifier(f, true);
    long content = 0;
    for (const E& item : *m) {
        const int length = EncodeElement(item, element, nullptr);
        if (length < 0)
            return -1;
        content += length;
    }
    const int header = EncodeWrapped(identifier, static_cast<int>(content), cursor);
    // The measuring pass ends here.
    if (!cursor || header < 0)
        return header < 0 ? -1 : header + static_cast<int>(content);
    if (!f.setOf) {
        for (const E& item : *m)
            EncodeElement(item, element, cursor);
    } else {
        // DER orders the elements of a SET OF by their encodings.
        std::vector<std::vector<unsigned char>> encodings;
        for (const E& item : *m) {
            std::vector<unsigned char> bytes(static_cast<size_t>(EncodeElement(item, element, nullptr)));
            unsigned char* p = bytes.data();
            EncodeElement(item, element, &p);
            encodings.push_back(std::move(bytes));
        }
        // Vectors of unsigned bytes compare octet by octet, which is the order DER asks for: 02 01
        // 05 comes before 02 02 01 00.
        std::sort(encodings.begin(), encodings.end());
        for (const auto& bytes : encodings) {
            std::memcpy(*cursor, bytes.data(), bytes.size());
            *cursor += bytes.size();
        }
    }
    return header + static_cast<int>(content);
}

// One field: skipped when absent, wrapped when EXPLICIT.
template <class M> int EncodeField(const M& m, const Field& f, unsigned char** cursor) {
    // An absent field is left out silently, even when it is not optional.
    if (!Present(m, f))
        return 0;
    if (f.tagging != Tagging::Explicit)
        return EncodeElement(m, f, cursor);
    Field inner = f;
    inner.tagging = Tagging::None;
    // For ten octets of content under tag 2 the wrapper is A2 0A, and the field takes 12 octets in
    // all.
    const int content = EncodeElement(m, inner, nullptr);
    // A CHOICE without a value writes nothing: an empty wrapper would be unreadable.
    if (content == 0)
        return 0;
    const int header = EncodeWrapped(ImplicitIdentifier(f, true), content, cursor);
    if (header < 0 || (cursor && EncodeElement(m, inner, cursor) != content))
        return -1;
    return header + content;
}

// Adds up the field lengths. After the first failure the total stays -1 and later fields are not
// touched. All fields share one cursor, so each starts where the previous one ended.
struct EncodeVisitor {
    unsigned char** cursor;
    int total = 0;
    template <class M> void operator()(const M& m, const Field& f) {
        if (total < 0)
            return;
        const int length = EncodeField(m, f, cursor);
        total = length < 0 ? -1 : total + length;
    }
};

template <Record R> int EncodeContent(const R& record, unsigned char** cursor) {
    EncodeVisitor visitor{cursor};
    // Fields() is not const because it also serves decoding; EncodeVisitor takes members by const
    // reference, so the record is not changed.
    const_cast<R&>(record).Fields(visitor);
    return visitor.total;
}

// ---- Decoding --------------------------------------------------------------------------------

// The whole TLV at the reader (definite), decoded by `d2i` after an IMPLICIT identifier is
// turned back into the universal one; the reader moves past it.
template <class T, class D2i> bool DecodeTlv(Reader& r, const Field& f, uint8_t universal, D2i d2i, Own<T>& out) {
    Header h;
    // The total length has to be known up front, so indefinite forms are refused here.
    if (!r.Peek(h) || h.indefinite)
        return r.Fail(ASN1_R_BAD_OBJECT_HEADER);
    const size_t total = h.headerLength + h.length;
    std::vector<unsigned char> copy;
    const unsigned char* p = r.At();
    if (f.tagging == Tagging::Implicit) {
        // The input is read-only and OpenSSL expects the universal tag, so the identifier is
        // changed in a copy.
        copy.assign(p, p + total);
        copy[0] = static_cast<unsigned char>((h.first & 0x20) | universal);
        p = copy.data();
    }
    const unsigned char* start = p;
    Own<T> value(d2i(&p, static_cast<long>(total)));
    // OpenSSL must consume the element exactly; a shorter read counts as failure too, and the
    // value is then freed by its owner.
    if (!value || static_cast<size_t>(p - start) != total)
        return r.Fail(ASN1_R_NESTED_ASN1_STRING);
    r.Skip(total);
    // The member is replaced only after success.
    out = std::move(value);
    return true;
}

inline bool DecodeElement(Str& m, const Field& f, Reader& r) {
    const StrD2i d2i = StringCodecOf(f.kind).d2i;
    if (!d2i)
        return r.Fail(ASN1_R_BAD_OBJECT_HEADER);
    return DecodeTlv<ASN1_STRING>(r, f, UniversalTag(f.kind),
                                  [d2i](const unsigned char** in, long length) { return d2i(nullptr, in, length); }, m);
}

inline bool DecodeElement(bool& m, const Field&, Reader& r) {
    Header h;
    if (!r.Peek(h) || h.first != 0x01 || h.length != 1)
        return r.Fail(ASN1_R_BAD_OBJECT_HEADER);
    m = r.At()[2] != 0;
    r.Skip(3);
    return true;
}

template <class T> bool DecodeElement(Own<T>& m, const Field& f, Reader& r) {
    // 0x10 is the number of SEQUENCE; the constructed bit is kept from the input. IMPLICIT tagging
    // therefore suits only the sequence types here, not GENERAL_NAME or ASN1_TYPE.
    return DecodeTlv<T>(r, f, 0x10, Ossl<T>::D2i, m);
}

template <class M> bool DecodeField(M& m, const Field& f, Reader& r);

// Visits the fields in order and stops reading at the first failure, leaving the rest of the
// record unchanged.
struct DecodeVisitor {
    Reader& reader;
    bool ok = true;
    template <class M> void operator()(M& m, const Field& f) {
        if (ok)
            ok = DecodeField(m, f, reader);
    }
};

template <Record R> bool DecodeValue(R& record, const Field& f, Reader& r) {
    Header h;
    const uint8_t identifier = f.tagging == Tagging::Implicit ? ImplicitIdentifier(f, true) : 0x30;
    // Stricter than Matches: the identifier must also be constructed and the length definite.
    if (!r.Peek(h) || h.indefinite || h.first != identifier)
        return r.Fail(ASN1_R_BAD_OBJECT_HEADER);
    r.Skip(h.headerLength);
    Reader content = r.Take(h.length);
    DecodeVisitor visitor{content};
    record.Fields(visitor);
    if (!visitor.ok)
        return false;
    // Octets left after the last field are an error, so an unknown trailing field rejects the
    // record. This also catches a malformed optional field, which DecodeField takes for a missing
    // one.
    return content.AtEnd() || content.Fail(ASN1_R_SEQUENCE_LENGTH_MISMATCH);
}

template <Choice C> bool DecodeValue(C& choice, const Field&, Reader& r) { return C::Decode(choice, r); }

template <class R> bool DecodeElement(std::unique_ptr<R>& m, const Field& f, Reader& r) {
    // An existing object is decoded in place, so settings made at construction survive, such as
    // the side of a CaBody inside a CaMessage.
    if (!m)
        m = std::make_unique<R>();
    return DecodeValue(*m, f, r);
}

// Gives list items their starting state: pointers whose deleter is not Free get a new object,
// everything else starts empty and is filled by its decoder.
template <class E> E NewElement() {
    if constexpr (requires { typename E::deleter_type; } && !std::is_same_v<typename E::deleter_type, Free>)
        return std::make_unique<typename E::element_type>();
    else
        return E();
}

template <class E> bool DecodeElement(List<E>& m, const Field& f, Reader& r) {
    Header h;
    const uint8_t identifier = f.tagging == Tagging::Implicit ? ImplicitIdentifier(f, true) : (f.setOf ? 0x31 : 0x30);
    if (!r.Peek(h) || h.indefinite || h.first != identifier)
        return r.Fail(ASN1_R_BAD_OBJECT_HEADER);
    r.Skip(h.headerLength);
    Reader content = r.Take(h.length);
    // Only the kind is handed down; the tag has already been matched on the list itself.
    Field element{f.kind};
    std::vector<E> items;
    while (!content.AtEnd()) {
        E item = NewElement<E>();
        if (!DecodeField(item, element, content))
            return false;
        items.push_back(std::move(item));
    }
    // Assigned once every item has decoded, so a failure keeps the old list. Empty content gives a
    // list that is present but has no items.
    m = std::move(items);
    return true;
}

// One field in order: an OPTIONAL one is taken when the next identifier is its own; an EXPLICIT
// wrapper may be of indefinite length and then needs its end-of-contents.
template <class M> bool DecodeField(M& m, const Field& f, Reader& r) {
    if constexpr (std::is_same_v<M, Str>)
        if (f.kind == Kind::None)
            return true;
    Header h;
    // Peek also fails at the end of the window, which is how optional fields at the end of a
    // record may be missing.
    if (!r.Peek(h) || !Recognised(m, f, h)) {
        if (!f.optional)
            return r.Fail(ASN1_R_BAD_OBJECT_HEADER);
        // Without clearIfMissing the member keeps its earlier value, such as a default from the
        // constructor.
        if (f.clearIfMissing)
            Clear(m);
        return true;
    }
    if (f.tagging != Tagging::Explicit)
        return DecodeElement(m, f, r);
    Field inner = f;
    inner.tagging = Tagging::None;
    // Once the wrapper is there its content is mandatory, even if the field was optional.
    inner.optional = false;
    r.Skip(h.headerLength);
    // There is no length to cut a window from, so the content is read from the same reader.
    if (h.indefinite)
        return DecodeField(m, inner, r) && (r.TakeEndOfContents() || r.Fail(ASN1_R_MISSING_EOC));
    Reader content = r.Take(h.length);
    if (!DecodeField(m, inner, content))
        return false;
    return content.AtEnd() || content.Fail(ASN1_R_EXPLICIT_LENGTH_MISMATCH);
}

} // namespace engine

// Call it with a null cursor to get the length, then with a pointer into a buffer of at least that
// size; that pointer ends up past the last octet written. A null record gives 0.
template <class R> int Encode(const R* record, unsigned char** cursor) {
    return record ? engine::EncodeValue(*record, Field{}, cursor) : 0;
}

// Decodes into an object the caller has prepared. The cursor moves only on success, to the first
// octet after the record, and octets beyond it are no error. After a failure the object may be
// partly filled.
template <class R> bool DecodeInto(R& record, const unsigned char** cursor, long length) {
    if (!cursor || !*cursor || length <= 0) {
        ERR_raise(ERR_LIB_ASN1, ASN1_R_HEADER_TOO_LONG);
        return false;
    }
    Reader r(*cursor, *cursor, *cursor + length);
    if (!engine::DecodeValue(record, Field{}, r))
        return false;
    *cursor = r.At();
    return true;
}

// Starts from a default-constructed record and returns null on failure.
template <class R> std::unique_ptr<R> Decode(const unsigned char** cursor, long length) {
    auto record = std::make_unique<R>();
    return DecodeInto(*record, cursor, length) ? std::move(record) : nullptr;
}

} // namespace ulmar::der

// The macros belong at global scope, since they name the templates with their full namespace. R
// must be visible there unqualified, hence a using directive before them.
#define ULMAR_DER_ENCODER(R) template int ulmar::der::Encode<R>(const R*, unsigned char**);
#define ULMAR_DER_DECODER(R)                                                                            \
    template std::unique_ptr<R> ulmar::der::Decode<R>(const unsigned char**, long);                    \
    template bool ulmar::der::DecodeInto<R>(R&, const unsigned char**, long);
#define ULMAR_DER_CODEC(R) ULMAR_DER_ENCODER(R) ULMAR_DER_DECODER(R)
