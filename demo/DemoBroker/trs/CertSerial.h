#pragma once
// A certificate's serial number as the demo CA's records keep it and the broker's log names it:
// upper-case hexadecimal without leading zeros.

#include <openssl/types.h>

#include <string>

std::string CertSerialText(const ASN1_INTEGER* serial);
