// Importing a PKCS#12 file from any bytes into a memory store: no crash; what opens gives only
// certificates, and the key goes into a container (of this process's own store folder) only for
// the certificate that carries its public half.

#include "FuzzSupport.h"
#include "certstore/KeyStore.h"
#include "certstore/PfxFile.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace {

const bool kOwnStore = [] {
    const auto& dir = fuzz::ScratchDir();
    return ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1) == 0 &&
           ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1) == 0;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ_CHECK(kOwnStore);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char* password : {"pw1234", ""}) {
        CCertStore store;
        if (pfxfile::Import(bytes, password, store) != pfxfile::ImportResult::Ok)
            continue;
        std::unique_ptr<CKeyStore> soft = CKeyStore::Open(CKeyStore::kSoft);
        for (const CCertStore::Entry& entry : store.Entries()) {
            const auto* p = reinterpret_cast<const unsigned char*>(entry.der.data());
            X509* cert = d2i_X509(nullptr, &p, static_cast<long>(entry.der.size()));
            FUZZ_CHECK(cert != nullptr);
            if (!entry.keyProv.Empty()) {
                CKeyStore::PKey key = soft->PrivateKey(entry.keyProv.container);
                FUZZ_CHECK(key && EVP_PKEY_eq(X509_get0_pubkey(cert), key.get()) == 1);
                soft->Delete(entry.keyProv.container);
            }
            X509_free(cert);
        }
    }
    return 0;
}
