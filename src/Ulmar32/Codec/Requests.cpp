/*
 * Names the request types that get a DER codec and picks the ASN.1 type of a new-certificate
 * request's protection from its algorithm identifier.
 */
#include "Requests.h"
#include "DerEngine.h"

#include <openssl/objects.h>

namespace ulmar::der {

Kind ProtectionKind(const X509_ALGOR* algorithm) {
    if (!algorithm)
        return Kind::None;
    const ASN1_OBJECT* object = nullptr;
    // Hands out a pointer that still belongs to the algorithm, so it must not be freed.
    X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
    // OBJ_obj2nid gives NID_undef for an object it does not know, which ends in the default case.
    switch (OBJ_obj2nid(object)) {
    case NID_des_ede3_cbc: return Kind::Octet;
    case NID_sha1WithRSAEncryption: return Kind::Bit;
    default: return Kind::None;
    }
}

} // namespace ulmar::der

using namespace ulmar::der;

// Written by the toolkit, read by the CA it talks to.
ULMAR_DER_CODEC(QueryCertRequest)
ULMAR_DER_CODEC(GetCertRequestInfo)
ULMAR_DER_CODEC(GetCertRequest)
ULMAR_DER_CODEC(NewCertRequestInfo)
ULMAR_DER_CODEC(SignedNewCertRequestInfo)
ULMAR_DER_CODEC(NewCertRequest)
ULMAR_DER_CODEC(ExtendCertRequestInfo)
ULMAR_DER_CODEC(SignedExtendCertRequestInfo)
ULMAR_DER_CODEC(ExtendCertRequest)
ULMAR_DER_CODEC(RevokeCertRequestInfo)
ULMAR_DER_CODEC(SignedRevokeCertRequestInfo)
ULMAR_DER_CODEC(RevokeCertRequest)
ULMAR_DER_CODEC(RaUserEntry)
ULMAR_DER_CODEC(RaRegistration)
ULMAR_DER_CODEC(RaRegRequestInfo)
ULMAR_DER_CODEC(RaRegRequest)
