#include "Blocks.h"
#include "DerEngine.h"

using namespace ulmar::der;

ULMAR_DER_CODEC(DirName)
ULMAR_DER_CODEC(DirNameBmp)
ULMAR_DER_CODEC(SubjectNames)
ULMAR_DER_CODEC(IssuerSerial)
ULMAR_DER_CODEC(HashList)
ULMAR_DER_CODEC(DigestInfo)
ULMAR_DER_CODEC(TimedName)
ULMAR_DER_CODEC(PublicKeyPair)
ULMAR_DER_CODEC(SerialPair)
ULMAR_DER_CODEC(SubjectInfo)
ULMAR_DER_CODEC(SubjectSerials)
ULMAR_DER_CODEC(SecondSignature)
ULMAR_DER_CODEC(OtherNameInfo)
ULMAR_DER_DECODER(DigestedData)
ULMAR_DER_CODEC(RsaKeyNumbers)
