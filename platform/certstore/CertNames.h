#pragma once
// Certificate names as the platform writes them: the X.500 text ("C=TW, O=Bank, CN=A1-00")
// with the attributes in the order the name holds them, joined by a comma and a blank, values
// with special characters in double quotes (a quote inside doubled), attributes of one RDN joined
// by " + "; and the simple display name (CN, else OU, else O, else the first attribute). Texts
// are UTF-8.

#include "certstore/CertStoreApi.h"

#include <string>

typedef struct X509_name_st X509_NAME;
struct x509_st;

namespace certnames {

ZEL_CERTSTORE_API std::string X500Text(const X509_NAME* name);
ZEL_CERTSTORE_API std::string SimpleDisplayName(const x509_st* cert);
// The value of the name's first attribute of that NID ("" when it has none).
ZEL_CERTSTORE_API std::string AttributeText(const X509_NAME* name, int nid);

} // namespace certnames
