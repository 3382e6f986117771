#include "DerEngine.h"

#include <openssl/objects.h>

#include <cstring>

namespace ulmar::der {

void Free::operator()(ASN1_STRING* p) const { ASN1_STRING_free(p); }
void Free::operator()(ASN1_TYPE* p) const { ASN1_TYPE_free(p); }
void Free::operator()(X509_ALGOR* p) const { X509_ALGOR_free(p); }
void Free::operator()(X509_PUBKEY* p) const { X509_PUBKEY_free(p); }
void Free::operator()(X509* p) const { X509_free(p); }
void Free::operator()(X509_CRL* p) const { X509_CRL_free(p); }
void Free::operator()(X509_VAL* p) const { X509_VAL_free(p); }
void Free::operator()(GENERAL_NAME* p) const { GENERAL_NAME_free(p); }

namespace {

int UniversalType(Kind kind) {
    switch (kind) {
    case Kind::Integer: return V_ASN1_INTEGER;
    case Kind::Bit: return V_ASN1_BIT_STRING;
    case Kind::Octet: return V_ASN1_OCTET_STRING;
    case Kind::Enumerated: return V_ASN1_ENUMERATED;
    case Kind::Printable: return V_ASN1_PRINTABLESTRING;
    case Kind::Ia5: return V_ASN1_IA5STRING;
    case Kind::UtcTime: return V_ASN1_UTCTIME;
    case Kind::GenTime: return V_ASN1_GENERALIZEDTIME;
    case Kind::Bmp: return V_ASN1_BMPSTRING;
    case Kind::Boolean:
    case Kind::None: break;
    }
    return -1;
}

} // namespace

Str NewStr(Kind kind) {
    const int type = UniversalType(kind);
    return Str(type < 0 ? nullptr : ASN1_STRING_type_new(type));
}

Str NewText(Kind kind, const char* text) {
    Str value = NewStr(kind);
    if (value && !ASN1_STRING_set(value.get(), text, -1))
        value.reset();
    return value;
}

Own<X509_ALGOR> NewAlgorithm() { return Own<X509_ALGOR>(X509_ALGOR_new()); }

Own<X509_PUBKEY> NewPublicKey() { return Own<X509_PUBKEY>(X509_PUBKEY_new()); }

Own<X509_VAL> NewValidity() { return Own<X509_VAL>(X509_VAL_new()); }
Own<X509> NewCertificate() { return Own<X509>(X509_new()); }
Own<X509_CRL> NewCrl() { return Own<X509_CRL>(X509_CRL_new()); }

Str NewInteger(long value) {
    Str integer = NewStr(Kind::Integer);
    if (integer && !ASN1_INTEGER_set(integer.get(), value))
        integer.reset();
    return integer;
}

Own<GENERAL_NAME> NewDirectoryName() {
    Own<GENERAL_NAME> name(GENERAL_NAME_new());
    X509_NAME* directory = X509_NAME_new();
    if (!name || !directory) {
        X509_NAME_free(directory);
        return nullptr;
    }
    GENERAL_NAME_set0_value(name.get(), GEN_DIRNAME, directory);
    return name;
}

namespace engine {

// The typed OpenSSL functions all take and give ASN1_STRING: one table for every kind.
#define ULMAR_DER_STRING_CODEC(kind, name)                                                              \
    case Kind::kind:                                                                                    \
        return {[](const ASN1_STRING* value, unsigned char** out) { return i2d_##name(value, out); },   \
                [](ASN1_STRING** value, const unsigned char** in, long length) -> ASN1_STRING* {        \
                    return d2i_##name(value, in, length);                                               \
                }};
StringCodec StringCodecOf(Kind kind) {
    switch (kind) {
        ULMAR_DER_STRING_CODEC(Integer, ASN1_INTEGER)
        ULMAR_DER_STRING_CODEC(Bit, ASN1_BIT_STRING)
        ULMAR_DER_STRING_CODEC(Octet, ASN1_OCTET_STRING)
        ULMAR_DER_STRING_CODEC(Enumerated, ASN1_ENUMERATED)
        ULMAR_DER_STRING_CODEC(Printable, ASN1_PRINTABLESTRING)
        ULMAR_DER_STRING_CODEC(Ia5, ASN1_IA5STRING)
        ULMAR_DER_STRING_CODEC(UtcTime, ASN1_UTCTIME)
        ULMAR_DER_STRING_CODEC(GenTime, ASN1_GENERALIZEDTIME)
        ULMAR_DER_STRING_CODEC(Bmp, ASN1_BMPSTRING)
    case Kind::Boolean:
    case Kind::None: break;
    }
    return {nullptr, nullptr};
}
#undef ULMAR_DER_STRING_CODEC

} // namespace engine
} // namespace ulmar::der
