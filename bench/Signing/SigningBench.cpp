// The signing component's PKCS#7 signature of a 100-character text against OpenSSL making the
// same SignedData (SHA-1, signed attributes, the signer's certificate, Base64) with the same key;
// and the CA interface's order signature (a prepared key, SHA-256, the escaped block) against the
// same SignedData with SHA-256.

#include "RatioReporter.h"
#include "TestPfx.h"
#include "TempDir.h"
#include "BRDurododideATL/CapiCore.h"
#include "ZelCA/ZelCAImpl.h"
#include "ZelUserInfo.h"

#include <chrono>
#include <thread>

#include <openssl/pkcs7.h>

namespace {

const std::u16string kText(100, u'委');
const std::string kOrderText(100, 'B');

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
        dir.Write("ca/Brelmont.pfx", testpfx::PfxBytes("pw1234", {&user}));
        userInfo.m_strUserID = "BENCH01";
        userInfo.m_strCAFlag = "Y";
        userInfo.m_mapCAInfo["Q123456789"] = {"", "Y", "pw1234", (dir.path() / "ca").string()};
        ca.Init(0, nullptr, &userInfo);
        // The signer is prepared in the background; the measurement starts once it is ready.
        for (int i = 0; i < 500 && ca.Sign("Q123456789", "") == -1; ++i) {
            ca.FreeSignature();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ca.FreeSignature();
    }

    ZelUserInfo userInfo;
    CZelCAImpl ca;
};

// The SignedData of the bytes with the digest, in Base64.
std::string DirectSignedData(const Fixture& f, const std::string& bytes, const EVP_MD* md) {
    const int options = PKCS7_BINARY | PKCS7_NOSMIMECAP | PKCS7_PARTIAL;
    PKCS7* p7 = PKCS7_sign(nullptr, nullptr, nullptr, nullptr, options);
    BIO* data = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
    PKCS7_sign_add_signer(p7, f.user.cert.get(), f.user.key.get(), md, options);
    PKCS7_final(p7, data, options);
    unsigned char* der = nullptr;
    const int length = i2d_PKCS7(p7, &der);
    std::string text(4 * ((static_cast<size_t>(length) + 2) / 3) + 1, '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), der, length);
    OPENSSL_free(der);
    BIO_free(data);
    PKCS7_free(p7);
    return text;
}

std::string Utf16Le(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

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
    const std::string bytes = Utf16Le(kText);
    for (auto _ : state)
        benchmark::DoNotOptimize(DirectSignedData(f, bytes, EVP_sha1()));
}
BENCHMARK(BM_DirectSignedData);

void BM_SignOrder(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        if (f.ca.SignOrder("Q123456789", kOrderText) != 3)
            state.SkipWithError("order signature failed");
        benchmark::DoNotOptimize(f.ca.GetSignature());
        f.ca.FreeSignature();
    }
}
BENCHMARK(BM_SignOrder);

void BM_DirectSignedDataSha256(benchmark::State& state) {
    Fixture& f = Shared();
    const std::string bytes = Utf16Le(std::u16string(kOrderText.begin(), kOrderText.end()));
    for (auto _ : state)
        benchmark::DoNotOptimize(DirectSignedData(f, bytes, EVP_sha256()));
}
BENCHMARK(BM_DirectSignedDataSha256);

}  // namespace

int main(int argc, char** argv) {
    return RunRatioBenchmarks(argc, argv,
                              {{"BM_SignPkcs7v2", "BM_DirectSignedData", "signPkcs7v2 / direct OpenSSL SignedData", 1.3},
                               {"BM_SignOrder", "BM_DirectSignedDataSha256",
                                "SignOrder / direct OpenSSL SignedData (SHA-256)", 1.5}});
}
