#pragma once
// The other name that the toolkit reads from the first subject alternative name of this CA's
// certificates: the holder's names in the local script, the certificate's kind flags and ids.
// Its type id is an OID of ours under 2.25.

#include <openssl/types.h>

#include <string>

// Kind flags of the CA certificates: bit 7 the root, bit 6 the issuing (user) CA.
constexpr unsigned kRootCaKind = 1u << 7;
constexpr unsigned kUserCaKind = 1u << 6;

// The DER of the OtherNameInfo (a SEQUENCE); empty when it cannot be encoded.
std::string OtherNameDer(const std::string& organisation, const std::string& unit, const std::string& cn,
                         unsigned kindFlags, const std::string& id);
// Adds the subject alternative name holding that other name as its only general name.
bool AddOtherName(X509* cert, const std::string& otherNameDer);
