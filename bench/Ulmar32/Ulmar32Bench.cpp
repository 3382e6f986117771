// The toolkit's exports against OpenSSL doing the same work directly: what the export frame,
// the back-end switch and the buffer delivery cost on top of the cryptography.

#include "RatioReporter.h"
#include "Ulmar32.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <vector>

namespace {

const std::vector<unsigned char> kMiB(1 << 20, 0xA5);
const std::vector<unsigned char> k64KiB(64 << 10, 0x3C);
const unsigned char kKey[24] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC, 0xBA, 0x98,
                                0x76, 0x54, 0x32, 0x10, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67};
const unsigned char kIv[8] = {1, 2, 3, 4, 5, 6, 7, 8};

void BM_CrSha1(benchmark::State& state) {
    unsigned char digest[20];
    for (auto _ : state) {
        if (CR_SHA1(kMiB.data(), static_cast<int>(kMiB.size()), digest) != 0)
            state.SkipWithError("CR_SHA1 failed");
        benchmark::DoNotOptimize(digest);
    }
}
BENCHMARK(BM_CrSha1);

void BM_EvpSha1(benchmark::State& state) {
    unsigned char digest[20];
    for (auto _ : state) {
        EVP_Digest(kMiB.data(), kMiB.size(), digest, nullptr, EVP_sha1(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
}
BENCHMARK(BM_EvpSha1);

void BM_Cr3DesEncrypt(benchmark::State& state) {
    for (auto _ : state) {
        unsigned char* cipher = nullptr;
        int length = 0;
        if (CR_3DesEncrypt(kKey, 24, kIv, k64KiB.data(), static_cast<int>(k64KiB.size()), &cipher, &length) != 0)
            state.SkipWithError("CR_3DesEncrypt failed");
        benchmark::DoNotOptimize(cipher);
        CR_FreeMem(cipher);
    }
}
BENCHMARK(BM_Cr3DesEncrypt);

void BM_EvpDesEde3Cbc(benchmark::State& state) {
    std::vector<unsigned char> out(k64KiB.size() + 8);
    for (auto _ : state) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int update = 0, final = 0;
        EVP_EncryptInit_ex(ctx, EVP_des_ede3_cbc(), nullptr, kKey, kIv);
        EVP_EncryptUpdate(ctx, out.data(), &update, k64KiB.data(), static_cast<int>(k64KiB.size()));
        EVP_EncryptFinal_ex(ctx, out.data() + update, &final);
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_EvpDesEde3Cbc);

// One 2048-bit key for both sides: the toolkit gets its DER, OpenSSL the decoded key.
struct RsaFixture {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    std::vector<unsigned char> der;
    const std::vector<unsigned char> data = std::vector<unsigned char>(1024, 0x77);

    RsaFixture() {
        unsigned char* out = nullptr;
        const int length = i2d_PrivateKey(key, &out);
        der.assign(out, out + length);
        OPENSSL_free(out);
    }
};

RsaFixture& Rsa() {
    static RsaFixture fixture;
    return fixture;
}

void BM_CrRsaSign(benchmark::State& state) {
    RsaFixture& f = Rsa();
    for (auto _ : state) {
        unsigned char* signature = nullptr;
        int length = 0;
        if (CR_RsaSign(f.der.data(), static_cast<int>(f.der.size()), f.data.data(), static_cast<int>(f.data.size()),
                       &signature, &length) != 0)
            state.SkipWithError("CR_RsaSign failed");
        benchmark::DoNotOptimize(signature);
        CR_FreeMem(signature);
    }
}
BENCHMARK(BM_CrRsaSign);

void BM_EvpDigestSign(benchmark::State& state) {
    RsaFixture& f = Rsa();
    std::vector<unsigned char> signature(256);
    for (auto _ : state) {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        size_t length = signature.size();
        if (EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, f.key) != 1 ||
            EVP_DigestSign(ctx, signature.data(), &length, f.data.data(), f.data.size()) != 1)
            state.SkipWithError("EVP_DigestSign failed");
        EVP_MD_CTX_free(ctx);
        benchmark::DoNotOptimize(signature.data());
    }
}
BENCHMARK(BM_EvpDigestSign);

} // namespace

int main(int argc, char** argv) {
    return RunRatioBenchmarks(argc, argv,
                              {{"BM_CrSha1", "BM_EvpSha1", "CR_SHA1 of 1 MiB / EVP SHA-1", 1.1},
                               {"BM_Cr3DesEncrypt", "BM_EvpDesEde3Cbc", "CR_3DesEncrypt of 64 KiB / EVP des-ede3-cbc", 1.25},
                               {"BM_CrRsaSign", "BM_EvpDigestSign", "CR_RsaSign with a 2048-bit DER key / EVP_DigestSign", 1.1}});
}
