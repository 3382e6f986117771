#pragma once
// A certificate's chain over the user's stores: each next link is a certificate of "MY", "CA" or
// "ROOT" (searched in that order) whose subject is the issuer of the one before and whose key
// verifies its signature; the chain ends at a self-signed certificate or where no issuer is
// found. Trust and validity are not judged here.

#include "certstore/CertStoreApi.h"

#include <string>
#include <vector>

namespace certchain {

// The certificate (DER) first, then its issuers in order; empty when it does not decode.
ZEL_CERTSTORE_API std::vector<std::string> BuildChain(const std::string& certDer);

} // namespace certchain
