#include "ZelCertProps/LegacyProvider.h"

#include <openssl/provider.h>

#include <cstdlib>
#include <mutex>

namespace {

OSSL_PROVIDER* g_default = nullptr;
OSSL_PROVIDER* g_legacy = nullptr;

} // namespace

void LoadLegacyProvider() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_default = OSSL_PROVIDER_load(nullptr, "default");
        g_legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        // Unloaded before OpenSSL's own clean-up at exit (registered earlier, so run later).
        std::atexit([] {
            OSSL_PROVIDER_unload(g_legacy);
            OSSL_PROVIDER_unload(g_default);
        });
    });
}
