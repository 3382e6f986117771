#include "CaOtherName.h"

#include "Codec/Blocks.h"
#include "Codec/Fill.h"
#include "Frame.h"

#include <openssl/x509v3.h>

using namespace ulmar::der;

namespace {

constexpr const char* kOtherNameType = "2.25.201883571914373265472431207474911243519";

Str Bmp(const std::string& text) {
    if (text.empty()) return nullptr;
    Str bmp = NewStr(Kind::Bmp);
    LocalToBmp(bmp.get(), text.c_str(), static_cast<int>(text.size()));
    return bmp;
}

} // namespace

std::string OtherNameDer(const std::string& organisation, const std::string& unit, const std::string& cn,
                         unsigned kindFlags, const std::string& id) {
    OtherNameInfo info;
    info.names->organizationName = Bmp(organisation);
    info.names->organizationalUnitName = Bmp(unit);
    info.names->commonName = Bmp(cn);
    ulmar::MaskToBitString(info.kindFlags.get(), kindFlags);
    if (!id.empty()) {
        info.ids = EmptyList<Str>();
        info.ids->push_back(NewText(Kind::Printable, id.c_str()));
    }
    const int length = Encode(&info, nullptr);
    if (length <= 0) return {};
    std::string der(static_cast<size_t>(length), '\0');
    auto* cursor = reinterpret_cast<unsigned char*>(der.data());
    Encode(&info, &cursor);
    return der;
}

bool AddOtherName(X509* cert, const std::string& otherNameDer) {
    GENERAL_NAMES* names = GENERAL_NAMES_new();
    GENERAL_NAME* name = GENERAL_NAME_new();
    ASN1_OBJECT* type = OBJ_txt2obj(kOtherNameType, 1);
    ASN1_STRING* sequence = ASN1_STRING_type_new(V_ASN1_SEQUENCE);
    ASN1_TYPE* value = ASN1_TYPE_new();
    bool ok = names && name && type && sequence && value &&
              ASN1_STRING_set(sequence, otherNameDer.data(), static_cast<int>(otherNameDer.size())) == 1;
    if (ok) {
        ASN1_TYPE_set(value, V_ASN1_SEQUENCE, sequence);
        sequence = nullptr;
        ok = GENERAL_NAME_set0_othername(name, type, value) == 1;
        if (ok) type = nullptr, value = nullptr;
    }
    if (ok) {
        ok = sk_GENERAL_NAME_push(names, name) > 0;
        if (ok) name = nullptr;
    }
    ok = ok && X509_add1_ext_i2d(cert, NID_subject_alt_name, names, 0, X509V3_ADD_DEFAULT) == 1;
    ASN1_STRING_free(sequence);
    ASN1_TYPE_free(value);
    ASN1_OBJECT_free(type);
    GENERAL_NAME_free(name);
    GENERAL_NAMES_free(names);
    return ok;
}
