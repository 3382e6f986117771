#pragma once
// The statuses every layer of the library returns; lower layers' codes pass through unchanged.

namespace cardlink {

enum Status : int {
    kOk = 0,
    kPortNotOpened = -1,
    kNoCard = -500,
    kReaderFailed = -501,
    kDataTooLong = -502,
    kPortClosed = -506,
    kNoValidBlock = -995,
    kBadChain = -997,
    kUnknownBlock = -998,
    kNotAcknowledged = -999,
    kBadCommandType = -5501,
    kBadCommandText = -5502,
};

} // namespace cardlink
