#include "certstore/KeyBlob.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/params.h>

#include <array>
#include <memory>

namespace keyblob {
namespace {

constexpr uint8_t kPublicKeyBlob = 6;
constexpr uint8_t kPrivateKeyBlob = 7;
constexpr uint8_t kBlobVersion = 2;
constexpr uint32_t kMagicRsa1 = 0x31415352;
constexpr uint32_t kMagicRsa2 = 0x32415352;
constexpr size_t kHeader = 20;

struct BnFree {
    void operator()(BIGNUM* bn) const { BN_clear_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// The numbers in blob order, with their names and field sizes in units of L/16 bytes.
struct Part {
    const char* name;
    size_t units;
};
constexpr std::array<Part, 7> kParts = {{
    {OSSL_PKEY_PARAM_RSA_N, 2},
    {OSSL_PKEY_PARAM_RSA_FACTOR1, 1},
    {OSSL_PKEY_PARAM_RSA_FACTOR2, 1},
    {OSSL_PKEY_PARAM_RSA_EXPONENT1, 1},
    {OSSL_PKEY_PARAM_RSA_EXPONENT2, 1},
    {OSSL_PKEY_PARAM_RSA_COEFFICIENT1, 1},
    {OSSL_PKEY_PARAM_RSA_D, 2},
}};

void PutLe32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t GetLe32(const std::string& in, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(in[at + static_cast<size_t>(i)]);
    return value;
}

// Type, version, reserved, algorithm, magic, bit length and exponent; false when the key has no
// RSA exponent of 32 bits.
bool PutHeader(std::string& blob, const EVP_PKEY* key, uint8_t type, uint32_t algorithm, uint32_t magic,
               uint32_t bits) {
    BIGNUM* raw = nullptr;
    if (!EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &raw))
        return false;
    Bn e(raw);
    if (bits == 0 || BN_num_bits(e.get()) > 32)
        return false;
    blob += static_cast<char>(type);
    blob += static_cast<char>(kBlobVersion);
    blob += std::string(2, '\0');
    PutLe32(blob, algorithm);
    PutLe32(blob, magic);
    PutLe32(blob, bits);
    PutLe32(blob, static_cast<uint32_t>(BN_get_word(e.get())));
    return true;
}

// The key's number, least significant byte first in a field of the size.
bool PutNumber(std::string& blob, const EVP_PKEY* key, const char* name, size_t size) {
    BIGNUM* raw = nullptr;
    if (!EVP_PKEY_get_bn_param(key, name, &raw))
        return false;
    Bn number(raw);
    std::string field(size, '\0');
    if (BN_bn2lebinpad(number.get(), reinterpret_cast<unsigned char*>(field.data()), static_cast<int>(size)) < 0)
        return false;
    blob += field;
    return true;
}

} // namespace

std::string BuildPublicKeyBlob(const EVP_PKEY* key, uint32_t algorithm) {
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
        return {};
    const uint32_t bits = static_cast<uint32_t>(EVP_PKEY_get_bits(key));
    std::string blob;
    if (!PutHeader(blob, key, kPublicKeyBlob, algorithm, kMagicRsa1, bits) ||
        !PutNumber(blob, key, OSSL_PKEY_PARAM_RSA_N, (bits + 7) / 8))
        return {};
    return blob;
}

std::string BuildPrivateKeyBlob(const EVP_PKEY* key, uint32_t algorithm) {
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
        return {};
    const uint32_t bits = static_cast<uint32_t>(EVP_PKEY_get_bits(key)) / 16 * 16;
    std::string blob;
    if (!PutHeader(blob, key, kPrivateKeyBlob, algorithm, kMagicRsa2, bits))
        return {};
    for (const Part& part : kParts)
        if (!PutNumber(blob, key, part.name, bits / 16 * part.units))
            return {};
    return blob;
}

EVP_PKEY* ParsePrivateKeyBlob(const std::string& blob, uint32_t* algorithm) {
    if (blob.size() < kHeader || static_cast<uint8_t>(blob[0]) != kPrivateKeyBlob || GetLe32(blob, 8) != kMagicRsa2)
        return nullptr;
    const uint32_t bits = GetLe32(blob, 12);
    if (bits == 0 || bits % 16 != 0 || blob.size() != kHeader + 9 * static_cast<size_t>(bits / 16))
        return nullptr;
    if (algorithm)
        *algorithm = GetLe32(blob, 4);
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> build(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
    std::array<Bn, 8> numbers;
    numbers[0].reset(BN_new());
    if (!build || !numbers[0] || !BN_set_word(numbers[0].get(), GetLe32(blob, 16)) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, numbers[0].get()))
        return nullptr;
    size_t at = kHeader;
    for (size_t i = 0; i < kParts.size(); ++i) {
        const size_t size = bits / 16 * kParts[i].units;
        numbers[i + 1].reset(
            BN_lebin2bn(reinterpret_cast<const unsigned char*>(blob.data() + at), static_cast<int>(size), nullptr));
        if (!numbers[i + 1] || !OSSL_PARAM_BLD_push_BN(build.get(), kParts[i].name, numbers[i + 1].get()))
            return nullptr;
        at += size;
    }
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build.get());
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* key = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx) != 1 ||
        EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_KEYPAIR, params) != 1)
        key = nullptr;
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    return key;
}

} // namespace keyblob
