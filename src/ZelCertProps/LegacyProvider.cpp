#include "ZelCertProps/LegacyProvider.h"

#include <openssl/provider.h>

#include <mutex>

void LoadLegacyProvider() {
    static std::once_flag once;
    std::call_once(once, [] {
        OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER_load(nullptr, "legacy");
    });
}
