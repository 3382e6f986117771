#include "Reader.h"

#include "Status.h"

namespace cardlink {

namespace {

// The reply's status byte (its first data byte); a reply without one is a reader failure.
int Command(ByteLink& link, uint8_t command, const Bytes& data, Bytes& reply, uint8_t& status) {
    if (const int rc = Transact(link, command, data, reply); rc != kOk)
        return rc;
    if (reply.empty())
        return kReaderFailed;
    status = reply[0];
    return kOk;
}

} // namespace

int CardStatus(ByteLink& link, bool& present) {
    Bytes reply;
    uint8_t status = 0;
    if (const int rc = Command(link, kCardStatus, {}, reply, status); rc != kOk)
        return rc;
    if (status != 0x00 && status != 0xFB)
        return kReaderFailed;
    present = status == 0x00;
    return kOk;
}

int PowerOn(ByteLink& link) {
    Bytes reply;
    uint8_t status = 0;
    if (const int rc = Command(link, kPowerOn, {}, reply, status); rc != kOk)
        return rc;
    return status < 3 ? kOk : kReaderFailed;
}

int PowerOff(ByteLink& link) {
    Bytes reply;
    uint8_t status = 0;
    if (const int rc = Command(link, kPowerOff, {}, reply, status); rc != kOk)
        return rc;
    return status == 0x00 ? kOk : kReaderFailed;
}

int ExchangeApdu(ByteLink& link, const std::array<uint8_t, 4>& header, const Bytes& data, uint8_t le,
                 ApduResponse& response) {
    response = {};
    if (data.size() > 255)
        return kDataTooLong;
    Bytes apdu(header.begin(), header.end());
    if (!data.empty()) {
        apdu.push_back(static_cast<uint8_t>(data.size()));
        apdu.insert(apdu.end(), data.begin(), data.end());
    }
    if (le != 0)
        apdu.push_back(le);
    Bytes reply;
    uint8_t status = 0;
    if (const int rc = Command(link, kApdu, apdu, reply, status); rc != kOk)
        return rc;
    // Status byte, response data, SW1 SW2.
    if (status != 0x00 || reply.size() < 3)
        return kReaderFailed;
    response.data.assign(reply.begin() + 1, reply.end() - 2);
    response.sw = static_cast<uint16_t>(reply[reply.size() - 2] << 8 | reply.back());
    return kOk;
}

} // namespace cardlink
