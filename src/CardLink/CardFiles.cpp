#include "CardFiles.h"

#include "Status.h"
#include "Transaction.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace cardlink {

namespace {

constexpr int kMaxRecords = 64;

} // namespace

int ReadFileRecords(ByteLink& link, const FileSpec& file) {
    if (const int rc = Expect9000(link, 1, file.selectText, 0, file.selectFailure); rc != kOk)
        return rc;
    for (int n = 0; n < kMaxRecords; ++n) {
        ApduResponse r;
        if (const int rc = Expect9000(link, 2, "N", 8, file.readFailure, &r); rc != kOk)
            return rc;
        if (r.data.size() < 2)
            continue;
        const int tag = r.data[0];
        const size_t length = std::min<size_t>(r.data[1], r.data.size() - 2);
        const Slot slot = file.slot(tag);
        if (slot.target)
            std::memcpy(slot.target, r.data.data() + 2, std::min(length, slot.width));
        if (tag == file.endTag)
            return kOk;
    }
    return file.readFailure;
}

int WriteFileRecords(ByteLink& link, const char* selectText, int selectFailure, int writeFailure,
                     const std::vector<Bytes>& records) {
    if (const int rc = Expect9000(link, 1, selectText, 0, selectFailure); rc != kOk)
        return rc;
    for (size_t i = 0; i < records.size(); ++i) {
        char number[4];
        std::snprintf(number, sizeof number, "%02x", static_cast<unsigned>(i + 1));
        const std::string text = "R" + std::string(number) + ResponseText(records[i]).substr(records[i].empty() ? 0 : 4);
        if (const int rc = Expect9000(link, 17, text, 0, writeFailure); rc != kOk)
            return rc;
    }
    return kOk;
}

} // namespace cardlink
