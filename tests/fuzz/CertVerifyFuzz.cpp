// The chain walk over arbitrary certificate, pool, CRL, key hash and trust inputs (pieces of
// the input): it ends with one of its statuses, whatever the pool holds (loops, look-alikes).

#include "FuzzSupport.h"
#include "Ulmar32.h"

#include <set>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Pieces pieces(data, size);
    std::vector<std::vector<unsigned char>> parts;
    for (int i = 0; i < 5; ++i) {
        const std::string_view piece = pieces.Next();
        parts.emplace_back(piece.begin(), piece.end());
    }
    const auto at = [&](int i) { return parts[i].empty() ? nullptr : parts[i].data(); };
    const auto length = [&](int i) { return static_cast<int>(parts[i].size()); };
    const int status = CR_CertVerify(at(0), length(0), at(1), length(1), at(2), length(2), at(3), length(3), at(4), length(4));
    static const std::set<int> kStatuses = {0, 16, 31, 33, 34, 61, 62, 63, 71, 72, 73, 74, 75, 76, 77, 78};
    FUZZ_CHECK(kStatuses.count(status) == 1);
    return 0;
}
