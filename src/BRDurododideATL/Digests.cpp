#include "BRDurododideATL/Digests.h"

#include <openssl/evp.h>

CSHA1::CSHA1() : CEvpDigest(EVP_sha1()) {}
CSHA256::CSHA256() : CEvpDigest(EVP_sha256()) {}
CSHA512::CSHA512() : CEvpDigest(EVP_sha512()) {}
