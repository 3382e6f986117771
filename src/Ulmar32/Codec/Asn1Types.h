#pragma once
// What every structure of the toolkit's own DER messages and files is made of: owned OpenSSL
// objects for the leaves and the standard X.509 types, plain records for the rest, and a field
// descriptor per record member that says how the member is tagged and when it is optional.
//
// Each record lists its members in encoding order with `Fields(visitor)`. A member is present
// (owned) or absent (null); the record's default member values are what its constructor creates.
// The codec (Encode / Decode below) is instantiated only for the structures that are written or
// read, in the file of their concept.

#include <openssl/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

typedef struct X509_val_st X509_VAL;
typedef struct GENERAL_NAME_st GENERAL_NAME;

namespace ulmar::der {

class Reader;
struct Header;

struct Free {
    void operator()(ASN1_STRING* p) const;
    void operator()(ASN1_TYPE* p) const;
    void operator()(X509_ALGOR* p) const;
    void operator()(X509_PUBKEY* p) const;
    void operator()(X509* p) const;
    void operator()(X509_CRL* p) const;
    void operator()(X509_VAL* p) const;
    void operator()(GENERAL_NAME* p) const;
};
template <class T> using Own = std::unique_ptr<T, Free>;
// INTEGER, ENUMERATED, BIT STRING, OCTET STRING, the texts and the times: OpenSSL keeps them all
// as ASN1_STRING with a type; the field's kind says which universal type the member is.
using Str = Own<ASN1_STRING>;
template <class T> using List = std::optional<std::vector<T>>;

// The universal type of an ASN1_STRING member (or of the elements of a list of them).
enum class Kind : uint8_t {
    None, // not a string member; for the protection of a new-certificate request: not written
    Boolean,
    Integer,
    Bit,
    Octet,
    Enumerated,
    Printable,
    Ia5,
    UtcTime,
    GenTime,
    Bmp,
};

enum class Tagging : uint8_t { None, Explicit, Implicit };

struct Field {
    Kind kind = Kind::None;
    Tagging tagging = Tagging::None;
    uint8_t tagClass = 0x80; // context-specific; 0x40 for the LDAP operations
    uint8_t tag = 0;         // below 31: one identifier octet
    bool optional = false;
    bool skipEmpty = false;     // a list written only when it has elements
    bool clearIfMissing = false; // an optional created member that a decode missing it leaves absent
    bool setOf = false;          // SET OF (elements in DER order) instead of SEQUENCE OF
};

constexpr Field Of(Kind kind) { return Field{kind}; }
constexpr Field Explicit(int tag, Field f = {}) {
    f.tagging = Tagging::Explicit;
    f.tag = static_cast<uint8_t>(tag);
    return f;
}
constexpr Field Implicit(int tag, Field f = {}) {
    f.tagging = Tagging::Implicit;
    f.tag = static_cast<uint8_t>(tag);
    return f;
}
constexpr Field Application(int tag, Field f = {}) {
    f = Implicit(tag, f);
    f.tagClass = 0x40;
    return f;
}
constexpr Field Optional(Field f) {
    f.optional = true;
    return f;
}
constexpr Field SkipEmpty(Field f) {
    f.skipEmpty = true;
    return f;
}
constexpr Field SetOf(Field f) {
    f.setOf = true;
    return f;
}

// A new empty string member of that kind (a zero INTEGER, an empty text, ...).
Str NewStr(Kind kind);
Str NewText(Kind kind, const char* text);
Own<X509_ALGOR> NewAlgorithm();
Own<X509_PUBKEY> NewPublicKey();
Own<X509_VAL> NewValidity();
Own<X509> NewCertificate();
Own<X509_CRL> NewCrl();
Str NewInteger(long value);
// A GeneralName holding an empty directoryName: the form the toolkit always fills.
Own<GENERAL_NAME> NewDirectoryName();
template <class T> std::unique_ptr<T> Make() { return std::make_unique<T>(); }
template <class T> List<T> EmptyList() { return std::vector<T>(); }

// The encoded length of `record` (0 for null, negative when a member cannot be encoded); with
// a cursor also writes it there and advances the cursor. Measure, allocate, then write.
template <class R> int Encode(const R* record, unsigned char** cursor);
// A new record filled from the input; on failure null, the cursor unchanged and an entry in
// the ASN.1 library's error queue.
template <class R> std::unique_ptr<R> Decode(const unsigned char** cursor, long length);
// The same into a record the caller made; false on failure.
template <class R> bool DecodeInto(R& record, const unsigned char** cursor, long length);

// Reason of the error queue entry for a CHOICE alternative without a decoder.
constexpr int kReasonUnknownChoice = 105;

} // namespace ulmar::der
