#include "certstore/CertNames.h"

#include <openssl/objects.h>
#include <openssl/x509.h>

#include <cstring>

namespace certnames {
namespace {

// The platform's short keys; other attributes as "OID." and the dotted number.
std::string Key(const ASN1_OBJECT* object) {
    switch (OBJ_obj2nid(object)) {
    case NID_commonName: return "CN";
    case NID_surname: return "SN";
    case NID_localityName: return "L";
    case NID_stateOrProvinceName: return "S";
    case NID_streetAddress: return "STREET";
    case NID_organizationName: return "O";
    case NID_organizationalUnitName: return "OU";
    case NID_title: return "T";
    case NID_givenName: return "G";
    case NID_initials: return "I";
    case NID_countryName: return "C";
    case NID_pkcs9_emailAddress: return "E";
    case NID_domainComponent: return "DC";
    case NID_serialNumber: return "SERIALNUMBER";
    case NID_postalCode: return "PostalCode";
    default: break;
    }
    char oid[128];
    OBJ_obj2txt(oid, sizeof oid, object, 1);
    return std::string("OID.") + oid;
}

std::string ValueText(const ASN1_STRING* value) {
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, value);
    std::string text(length > 0 ? reinterpret_cast<const char*>(utf8) : "", static_cast<size_t>(length > 0 ? length : 0));
    OPENSSL_free(utf8);
    return text;
}

// In double quotes when the value holds a separator, a quote, a line break, or blanks at an end.
std::string Quoted(const std::string& value) {
    const bool quote = value.find_first_of(",+=\"\r\n<>#;") != std::string::npos ||
                       (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!quote)
        return value;
    std::string text = "\"";
    for (char c : value) {
        if (c == '"')
            text += '"';
        text += c;
    }
    return text + '"';
}

} // namespace

std::string X500Text(const X509_NAME* name) {
    std::string text;
    int lastSet = -1;
    for (int i = 0; name && i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        const int set = X509_NAME_ENTRY_set(entry);
        if (i > 0)
            text += set == lastSet ? " + " : ", ";
        lastSet = set;
        text += Key(X509_NAME_ENTRY_get_object(entry)) + "=" + Quoted(ValueText(X509_NAME_ENTRY_get_data(entry)));
    }
    return text;
}

std::string AttributeText(const X509_NAME* name, int nid) {
    const int at = name ? X509_NAME_get_index_by_NID(name, nid, -1) : -1;
    return at < 0 ? std::string() : ValueText(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
}

std::string SimpleDisplayName(const X509* cert) {
    const X509_NAME* subject = cert ? X509_get_subject_name(cert) : nullptr;
    if (!subject)
        return {};
    for (int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName})
        if (X509_NAME_get_index_by_NID(subject, nid, -1) >= 0)
            return AttributeText(subject, nid);
    return X509_NAME_entry_count(subject) > 0 ? ValueText(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, 0)))
                                              : std::string();
}

} // namespace certnames
