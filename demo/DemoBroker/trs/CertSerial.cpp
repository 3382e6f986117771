#include "CertSerial.h"

#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>

std::string CertSerialText(const ASN1_INTEGER* serial) {
    BIGNUM* number = serial ? ASN1_INTEGER_to_BN(serial, nullptr) : nullptr;
    char* hex = number ? BN_bn2hex(number) : nullptr;
    std::string text = hex ? hex : "";
    OPENSSL_free(hex);
    BN_free(number);
    const size_t first = text.find_first_not_of('0');
    return first == std::string::npos ? (text.empty() ? "" : "0") : text.substr(first);
}
