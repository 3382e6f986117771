#pragma once
// The reader's four commands: card status, power on, power off and the APDU exchange.

#include "Blocks.h"

#include <array>

namespace cardlink {

enum ReaderCommand : uint8_t { kCardStatus = 0x2A, kPowerOn = 0x6C, kPowerOff = 0x4C, kApdu = 0xCC };

// 0 with `present` set, or a negative status.
int CardStatus(ByteLink& link, bool& present);
int PowerOn(ByteLink& link);
int PowerOff(ByteLink& link);

struct ApduResponse {
    Bytes data;
    uint16_t sw = 0;
};

// Header CLA INS P1 P2, then the data with its length byte when there is data, then Le when
// non-zero. -502 for data over 255 bytes.
int ExchangeApdu(ByteLink& link, const std::array<uint8_t, 4>& header, const Bytes& data, uint8_t le,
                 ApduResponse& response);

} // namespace cardlink
