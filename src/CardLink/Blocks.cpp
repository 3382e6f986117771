#include "Blocks.h"

#include "Status.h"

namespace cardlink {

namespace {

constexpr int kAttempts = 3;

uint8_t Lrc(uint8_t type, const Bytes& data) {
    uint8_t lrc = type ^ static_cast<uint8_t>(data.size());
    for (uint8_t b : data)
        lrc ^= b;
    return lrc;
}

int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// One byte from two hex characters; false on a time-out or a character that is no hex digit.
bool ReadHexByte(ByteLink& link, uint8_t& value) {
    uint8_t hi = 0, lo = 0;
    if (!link.ReadByte(hi) || !link.ReadByte(lo))
        return false;
    const int h = HexValue(hi), l = HexValue(lo);
    if (h < 0 || l < 0)
        return false;
    value = static_cast<uint8_t>(h * 16 + l);
    return true;
}

int WriteText(ByteLink& link, const std::string& text) {
    return link.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// One attempt at a block: true when it arrived whole with a right check byte and ETX.
bool ReadOneBlock(ByteLink& link, Block& block) {
    uint8_t type = 0, len = 0;
    if (!ReadHexByte(link, type) || !ReadHexByte(link, len))
        return false;
    Bytes data(len);
    for (uint8_t& b : data)
        if (!ReadHexByte(link, b))
            return false;
    uint8_t lrc = 0, etx = 0;
    if (!ReadHexByte(link, lrc) || !link.ReadByte(etx))
        return false;
    if (etx != kEtx || lrc != Lrc(type, data))
        return false;
    block.type = type;
    block.data = std::move(data);
    return true;
}

// Sends one block of a chain until the reader acknowledges it.
int SendAcknowledged(ByteLink& link, const std::string& text) {
    for (int send = 0; send < kAttempts; ++send) {
        if (const int rc = WriteText(link, text); rc != kOk)
            return rc;
        Block answer;
        if (ReadOneBlock(link, answer) && answer.type == kSingle && answer.data.empty())
            return kOk;
    }
    return kNotAcknowledged;
}

int Acknowledge(ByteLink& link) { return WriteText(link, EncodeBlock(kSingle, {})); }

} // namespace

std::string EncodeBlock(uint8_t type, const Bytes& data) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * data.size() + 7);
    auto put = [&](uint8_t b) {
        text += digits[b >> 4];
        text += digits[b & 15];
    };
    put(type);
    put(static_cast<uint8_t>(data.size()));
    for (uint8_t b : data)
        put(b);
    put(Lrc(type, data));
    text += static_cast<char>(kEtx);
    return text;
}

int ReceiveBlock(ByteLink& link, Block& block) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (ReadOneBlock(link, block))
            return kOk;
        if (const int rc = WriteText(link, EncodeBlock(kSendAgain, {})); rc != kOk)
            return rc;
    }
    return kNoValidBlock;
}

int SendMessage(ByteLink& link, uint8_t command, const Bytes& data) {
    if (data.size() <= kSingleLimit) {
        Bytes body{command};
        body.insert(body.end(), data.begin(), data.end());
        return WriteText(link, EncodeBlock(kSingle, body));
    }
    Bytes first{command};
    first.insert(first.end(), data.begin(), data.begin() + kSingleLimit);
    if (const int rc = SendAcknowledged(link, EncodeBlock(kFirst, first)); rc != kOk)
        return rc;
    size_t at = kSingleLimit;
    while (at < data.size()) {
        const size_t n = std::min(kChainBlockData, data.size() - at);
        const bool last = at + n == data.size();
        const Bytes part(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
        if (const int rc = SendAcknowledged(link, EncodeBlock(last ? kLast : kMiddle, part)); rc != kOk)
            return rc;
        at += n;
    }
    return kOk;
}

int ReceiveReply(ByteLink& link, Bytes& reply, bool& again) {
    reply.clear();
    again = false;
    Block block;
    if (const int rc = ReceiveBlock(link, block); rc != kOk)
        return rc;
    switch (block.type) {
    case kSingle:
        reply = std::move(block.data);
        return kOk;
    case kSendAgain:
        again = true;
        return kOk;
    case kFirst:
        break;
    default:
        return kUnknownBlock;
    }
    reply = std::move(block.data);
    for (;;) {
        if (const int rc = Acknowledge(link); rc != kOk)
            return rc;
        if (const int rc = ReceiveBlock(link, block); rc != kOk)
            return rc;
        // A chain longer than a reply may be is as malformed as one with a foreign block in it.
        if ((block.type != kMiddle && block.type != kLast) || reply.size() + block.data.size() > kMaxReply) {
            reply.clear();
            return kBadChain;
        }
        reply.insert(reply.end(), block.data.begin(), block.data.end());
        if (block.type == kLast)
            return Acknowledge(link);
    }
}

int Transact(ByteLink& link, uint8_t command, const Bytes& data, Bytes& reply) {
    for (int send = 0; send < kAttempts; ++send) {
        if (const int rc = SendMessage(link, command, data); rc != kOk)
            return rc;
        bool again = false;
        if (const int rc = ReceiveReply(link, reply, again); rc != kOk || !again)
            return rc;
    }
    return kNotAcknowledged;
}

} // namespace cardlink
