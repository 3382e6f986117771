// Packet-body cipher throughput: encrypt and decrypt of a 1 KB body through the loaded module,
// against the same AES-256-GCM work done directly with OpenSSL in the same run (the baseline).
// The module's figure is what the communications process pays per encrypted request and reply.

#include "IZelCrypto.h"
#include "ZelCommon/ModuleLoader.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kBody = 1024;

void BM_DirectAesGcm(benchmark::State& state) {
    std::vector<uint8_t> key(32), nonce(12), body(kBody, 'b'), sealed(kBody), opened(kBody), tag(16);
    RAND_bytes(key.data(), int(key.size()));
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int n = 0;
    for (auto _ : state) {
        RAND_bytes(nonce.data(), int(nonce.size()));
        EVP_EncryptInit_ex2(context, cipher, key.data(), nonce.data(), nullptr);
        EVP_EncryptUpdate(context, sealed.data(), &n, body.data(), kBody);
        EVP_EncryptFinal_ex(context, sealed.data() + n, &n);
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_GET_TAG, 16, tag.data());
        EVP_DecryptInit_ex2(context, cipher, key.data(), nonce.data(), nullptr);
        EVP_DecryptUpdate(context, opened.data(), &n, sealed.data(), kBody);
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_SET_TAG, 16, tag.data());
        if (EVP_DecryptFinal_ex(context, opened.data() + n, &n) != 1)
            state.SkipWithError("tag check failed");
        benchmark::DoNotOptimize(opened.data());
    }
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(cipher);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBody);
}
BENCHMARK(BM_DirectAesGcm);

void BM_ModuleEncryptDecrypt(benchmark::State& state) {
    CModuleObject<IZelCrypto> crypto;
    if (!crypto.Create("ZelCrypto", ZEL_BIN_DIR)) {
        state.SkipWithError("ZelCrypto module not loaded");
        return;
    }
    uint8_t *key = nullptr, *companion = nullptr;
    int keyLength = 0, companionLength = 0;
    crypto->DeriveSessionKey(reinterpret_cast<const uint8_t*>("seed"), 4, &key, &keyLength, &companion,
                             &companionLength);
    std::vector<uint8_t> body(kBody, 'b');
    for (auto _ : state) {
        uint8_t *sealed = nullptr, *opened = nullptr;
        int sealedLength = 0, openedLength = 0;
        crypto->Encrypt(body.data(), kBody, &sealed, &sealedLength, key);
        if (crypto->Decrypt(sealed, sealedLength, &opened, &openedLength, key) != 1 || openedLength != kBody)
            state.SkipWithError("round trip failed");
        benchmark::DoNotOptimize(opened);
        crypto->FreeBuffer(sealed);
        crypto->FreeBuffer(opened);
    }
    crypto->FreeBuffer(key);
    crypto->FreeBuffer(companion);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBody);
}
BENCHMARK(BM_ModuleEncryptDecrypt);

}  // namespace

BENCHMARK_MAIN();
