// The signing component's PKCS#7 signature of a 100-character text against OpenSSL making the
// same SignedData (SHA-1, signed attributes, the signer's certificate, Base64) with the same key.

#include "RatioReporter.h"
#include "TestPfx.h"
#include "TempDir.h"
#include "BRDurododideATL/CapiCore.h"

#include <openssl/pkcs7.h>

namespace {

const std::u16string kText(100, u'委');

struct Fixture {
    testpfx::Authority authority{testpfx::KeyType::Rsa, "Bench CA"};
    testpfx::Identity user;
    TempDir dir;
    CCapiCore core;

    Fixture() {
        testpfx::CertSpec spec = testpfx::UserSpec("Q123456789");
        spec.keyUsage = "digitalSignature";
        user = authority.IssueIdentity(spec);
        const std::string pfx = dir.Write("bench.pfx", testpfx::PfxBytes("pw1234", {&user})).string();
        core.selectUser3("Q123456789", "", pfx, "pw1234");
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_SignPkcs7v2(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        std::string signature = f.core.signPkcs7v2(kText, 0);
        if (signature.empty())
            state.SkipWithError("signature failed");
        benchmark::DoNotOptimize(signature);
    }
}
BENCHMARK(BM_SignPkcs7v2);

void BM_DirectSignedData(benchmark::State& state) {
    Fixture& f = Shared();
    std::string bytes;
    for (char16_t unit : kText) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    const int options = PKCS7_BINARY | PKCS7_NOSMIMECAP | PKCS7_PARTIAL;
    for (auto _ : state) {
        PKCS7* p7 = PKCS7_sign(nullptr, nullptr, nullptr, nullptr, options);
        BIO* data = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
        PKCS7_sign_add_signer(p7, f.user.cert.get(), f.user.key.get(), EVP_sha1(), options);
        PKCS7_final(p7, data, options);
        unsigned char* der = nullptr;
        const int length = i2d_PKCS7(p7, &der);
        std::string text(4 * ((static_cast<size_t>(length) + 2) / 3) + 1, '\0');
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), der, length);
        benchmark::DoNotOptimize(text);
        OPENSSL_free(der);
        BIO_free(data);
        PKCS7_free(p7);
    }
}
BENCHMARK(BM_DirectSignedData);

}  // namespace

int main(int argc, char** argv) {
    return RunRatioBenchmarks(argc, argv,
                              {{"BM_SignPkcs7v2", "BM_DirectSignedData", "signPkcs7v2 / direct OpenSSL SignedData", 1.3}});
}
