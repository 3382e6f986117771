/*
 * Names the file record types for which ULMAR_DER_CODEC provides the DER codec.
 */
#include "FileContents.h"
#include "DerEngine.h"

using namespace ulmar::der;

ULMAR_DER_CODEC(CertEntry)
ULMAR_DER_CODEC(CertFileContent)
ULMAR_DER_CODEC(CrlEntry)
ULMAR_DER_CODEC(CrlFileContent)
ULMAR_DER_CODEC(UserKeyEntry)
ULMAR_DER_CODEC(UserIdInfo)
ULMAR_DER_CODEC(SignedUserIdInfo)
