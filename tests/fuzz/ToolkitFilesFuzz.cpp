// The toolkit's certificate, CRL and user-id files and the two extension values of its
// certificates: any bytes decode or fail cleanly, and what decodes is written back the same.

#include "Codec/DerEngine.h"
#include "Codec/FileContents.h"
#include "ToolkitDerFuzz.h"

using namespace ulmar::der;

// The extension values are only read by the toolkit; the check writes them back.
ULMAR_DER_ENCODER(OtherNameInfo)
ULMAR_DER_ENCODER(DigestedData)

namespace {

template <class R> void Recode(const uint8_t* data, size_t size) {
    fuzz::DecodeAndRecode<R>(data, size, [] { return R(); }, [](R&) {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Recode<CertFileContent>(data, size);
    Recode<CrlFileContent>(data, size);
    Recode<SignedUserIdInfo>(data, size);
    Recode<OtherNameInfo>(data, size);
    Recode<DigestedData>(data, size);
    return 0;
}
