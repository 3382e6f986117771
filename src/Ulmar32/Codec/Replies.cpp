#include "Replies.h"
#include "DerEngine.h"

using namespace ulmar::der;

// Read by the toolkit, written by the CA it talks to.
ULMAR_DER_CODEC(QueryCertResponse)
ULMAR_DER_CODEC(QueryHit)
ULMAR_DER_CODEC(GetCertResponseInfo)
ULMAR_DER_CODEC(GetCertResponse)
ULMAR_DER_CODEC(NewCertResponseInfo)
ULMAR_DER_CODEC(NewCertResponse)
ULMAR_DER_CODEC(ExtendCertResponseInfo)
ULMAR_DER_CODEC(ExtendCertResponse)
ULMAR_DER_CODEC(RevokeCertResponseInfo)
ULMAR_DER_CODEC(RevokeCertResponse)
ULMAR_DER_CODEC(RaRegistrationResult)
ULMAR_DER_CODEC(RaRegResponseInfo)
ULMAR_DER_CODEC(RaRegResponse)
ULMAR_DER_CODEC(CaError)
