// Opening a PKCS#12 file from any bytes: no crash, and every key the store pairs with a
// certificate is that certificate's.

#include "FuzzSupport.h"
#include "BRDurododideATL/PfxStore.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const char* password : {"pw1234", ""}) {
        CPfxStore store;
        if (store.ImportPfxBlob(bytes, password) != 0)
            continue;
        for (const CPfxStore::Item& item : store.Items())
            FUZZ_CHECK(!item.key || EVP_PKEY_eq(X509_get0_pubkey(item.cert.get()), item.key.get()) == 1);
    }
    return 0;
}
