// The byte forms of request results and descriptors, as a window receives them by copy-data:
// a read never passes the bytes, a refused input leaves the record untouched, and what is read
// writes back to the same bytes.

#include "FuzzSupport.h"
#include "RequestInfo.h"
#include "RequestResult.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    CRequestResult result;
    result.m_strRequestKey = "untouched";
    if (CRequestResult::FromBytes(bytes, result)) {
        FUZZ_CHECK(result.m_nDataLen >= 0);
        if (result.m_pData) {
            FUZZ_CHECK(result.m_pData >= data && result.m_pData + result.m_nDataLen <= data + size);
        }
        // The form read is a prefix of the input.
        const std::string again = result.ToBytes();
        FUZZ_CHECK(again.size() <= size && bytes.substr(0, again.size()) == again);
    } else {
        FUZZ_CHECK(result.m_strRequestKey == "untouched" && result.m_pData == nullptr);
    }

    CRequestInfo info;
    info.m_strTrCode = "untouched";
    if (CRequestInfo::FromBytes(bytes, info)) {
        const std::string again = info.ToBytes();
        FUZZ_CHECK(again.size() <= size && bytes.substr(0, again.size()) == again);
    } else {
        FUZZ_CHECK(info.m_strTrCode == "untouched");
    }
    return 0;
}
