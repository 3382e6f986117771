// The toolkit's exports against OpenSSL doing the same work directly: what the export frame,
// the back-end switch and the buffer delivery cost on top of the cryptography.

#include "RatioReporter.h"
#include "Ulmar32.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <utility>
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
        // Every toolkit caller hands the key as DER, so the baseline decodes it each time too.
        const unsigned char* cursor = f.der.data();
        EVP_PKEY* key = d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &cursor, static_cast<long>(f.der.size()));
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        size_t length = signature.size();
        if (!key || EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, key) != 1 ||
            EVP_DigestSign(ctx, signature.data(), &length, f.data.data(), f.data.size()) != 1)
            state.SkipWithError("EVP_DigestSign failed");
        EVP_MD_CTX_free(ctx);
        EVP_PKEY_free(key);
        benchmark::DoNotOptimize(signature.data());
    }
}
BENCHMARK(BM_EvpDigestSign);

// Root, CA and user certificate with 2048-bit keys: the toolkit gets the DER it is given in
// practice (the user certificate, the CA pool, the root's key hash); OpenSSL the decoded chain.
struct ChainFixture {
    std::vector<EVP_PKEY*> keys;
    std::vector<X509*> certs; // user, CA, root
    std::vector<unsigned char> userDer, poolDer, rootKeyHash = std::vector<unsigned char>(SHA_DIGEST_LENGTH);

    static std::vector<unsigned char> Der(X509* cert) {
        unsigned char* out = nullptr;
        const int length = i2d_X509(cert, &out);
        std::vector<unsigned char> der(out, out + length);
        OPENSSL_free(out);
        return der;
    }
    X509* Make(EVP_PKEY* key, const char* name, X509* issuer, EVP_PKEY* issuerKey, bool authority, long serial) {
        X509* cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 86400);
        X509_set_pubkey(cert, key);
        X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
        X509_set_issuer_name(cert, X509_get_subject_name(issuer ? issuer : cert));
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
        for (const auto& [nid, value] : {std::pair{NID_basic_constraints, authority ? "critical,CA:TRUE" : "CA:FALSE"},
                                         std::pair{NID_key_usage, authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature"}}) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            X509_add_ext(cert, extension, -1);
            X509_EXTENSION_free(extension);
        }
        X509_sign(cert, issuer ? issuerKey : key, EVP_sha256());
        return cert;
    }
    ChainFixture() {
        for (int i = 0; i < 3; ++i)
            keys.push_back(EVP_RSA_gen(2048));
        X509* root = Make(keys[2], "Root", nullptr, nullptr, true, 1);
        X509* ca = Make(keys[1], "CA", root, keys[2], true, 2);
        X509* user = Make(keys[0], "User", ca, keys[1], false, 3);
        certs = {user, ca, root};
        userDer = Der(user);
        const auto caDer = Der(ca), rootDer = Der(root);
        poolDer = {0x30, 0x82, static_cast<unsigned char>((caDer.size() + rootDer.size()) >> 8),
                   static_cast<unsigned char>(caDer.size() + rootDer.size())};
        poolDer.insert(poolDer.end(), caDer.begin(), caDer.end());
        poolDer.insert(poolDer.end(), rootDer.begin(), rootDer.end());
        unsigned char* spki = nullptr;
        const int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(root), &spki);
        SHA1(spki, static_cast<size_t>(length), rootKeyHash.data());
        OPENSSL_free(spki);
    }
};

ChainFixture& Chain() {
    static ChainFixture fixture;
    return fixture;
}

void BM_CrCertVerify(benchmark::State& state) {
    ChainFixture& f = Chain();
    for (auto _ : state) {
        if (CR_CertVerify(f.userDer.data(), static_cast<int>(f.userDer.size()), f.poolDer.data(),
                          static_cast<int>(f.poolDer.size()), nullptr, 0, f.rootKeyHash.data(),
                          static_cast<int>(f.rootKeyHash.size()), nullptr, 0) != 0)
            state.SkipWithError("CR_CertVerify failed");
    }
}
BENCHMARK(BM_CrCertVerify);

void BM_X509VerifyCert(benchmark::State& state) {
    ChainFixture& f = Chain();
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, f.certs[2]);
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    sk_X509_push(untrusted, f.certs[1]);
    for (auto _ : state) {
        X509_STORE_CTX* context = X509_STORE_CTX_new();
        X509_STORE_CTX_init(context, store, f.certs[0], untrusted);
        if (X509_verify_cert(context) != 1)
            state.SkipWithError("X509_verify_cert failed");
        X509_STORE_CTX_free(context);
    }
    sk_X509_free(untrusted);
    X509_STORE_free(store);
}
BENCHMARK(BM_X509VerifyCert);

} // namespace

int main(int argc, char** argv) {
    return RunRatioBenchmarks(argc, argv,
                              {{"BM_CrSha1", "BM_EvpSha1", "CR_SHA1 of 1 MiB / EVP SHA-1", 1.1},
                               {"BM_Cr3DesEncrypt", "BM_EvpDesEde3Cbc", "CR_3DesEncrypt of 64 KiB / EVP des-ede3-cbc", 1.25},
                               {"BM_CrRsaSign", "BM_EvpDigestSign", "CR_RsaSign with a 2048-bit DER key / EVP_DigestSign", 1.1},
                               {"BM_CrCertVerify", "BM_X509VerifyCert", "CR_CertVerify of a three-certificate chain / X509_verify_cert", 2.0}});
}
