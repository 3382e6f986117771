#pragma once
// The reader's block protocol: hex-text blocks (PCB, LEN, data, LRC, then ETX), acknowledgements,
// resend requests and chaining of long messages and replies.

#include "ByteLink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cardlink {

using Bytes = std::vector<uint8_t>;

enum BlockType : uint8_t { kSingle = 0x60, kFirst = 0x40, kMiddle = 0x00, kLast = 0x20, kSendAgain = 0xE0 };

constexpr uint8_t kEtx = 0x03;
constexpr size_t kMaxReply = 280;
// Data bytes a single block may carry besides the command byte.
constexpr size_t kSingleLimit = 69;
constexpr size_t kChainBlockData = 70;

struct Block {
    uint8_t type = 0;
    Bytes data;
};

// The block's wire text: uppercase hex of PCB, LEN, data and LRC, then ETX.
std::string EncodeBlock(uint8_t type, const Bytes& data);

// One block; a block whose check byte or end is wrong is answered with a resend request and read
// again. 0, or -995 after three attempts (a time-out counts as one).
int ReceiveBlock(ByteLink& link, Block& block);

// Sends command byte and data, chained when long, each chained block awaiting its acknowledgement.
int SendMessage(ByteLink& link, uint8_t command, const Bytes& data);

// A whole reply (chained blocks joined). A reader asking to have the command sent again gives
// kSendAgain through `again` with an empty reply.
int ReceiveReply(ByteLink& link, Bytes& reply, bool& again);

// Sends a command and receives its reply, repeating the command when the reader asks, at most
// three times in all (-999 after that).
int Transact(ByteLink& link, uint8_t command, const Bytes& data, Bytes& reply);

} // namespace cardlink
