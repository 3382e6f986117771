#pragma once
// The 44-byte header of every frame between the communications process and the broker's main
// and file servers. A frame on the wire is the 4-byte body length, this header and the body;
// every multi-byte number is big-endian. The struct is the header's decoded form: it is filled
// from the bytes and written back field by field, never laid over them.

#include "WireBytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct ServerPacketHeader {
    static constexpr size_t kSize = 44;
    // The body length in front of the header.
    static constexpr size_t kLengthSize = 4;
    static constexpr size_t kUserIdSize = 12;

    // Byte offsets of the fields.
    enum Offset : size_t {
        kEncrypted = 0,
        kCompressed = 1,
        kMoreSegments = 2,
        kClientKind = 3,
        kUncompressedLength = 4,
        kTrNumber = 8,
        kRequesterWindow = 12,
        kLocalAddress = 16,
        kUserId = 20,
        kDecryptedLength = 32,
        kSequence = 36,
        kRequestKey = 38,
        kErrorCode = 40,
    };

    uint8_t encrypted = 0;
    uint8_t compressed = 0;
    uint8_t moreSegments = 0;
    uint8_t clientKind = 0;
    uint32_t uncompressedLength = 0;
    uint32_t trNumber = 0;
    uint32_t requesterWindow = 0;
    // IPv4 address as a number (127.0.0.1 is 0x7F000001), so that big-endian is network order.
    uint32_t localAddress = 0;
    char userId[kUserIdSize] = {};
    uint32_t decryptedLength = 0;
    uint16_t sequence = 0;
    uint16_t requestKey = 0;
    uint32_t errorCode = 0;

    // Writes the kSize header bytes.
    void Write(uint8_t* out) const {
        using namespace zel::wire;
        out[kEncrypted] = encrypted;
        out[kCompressed] = compressed;
        out[kMoreSegments] = moreSegments;
        out[kClientKind] = clientKind;
        PutBE(out + kUncompressedLength, uncompressedLength);
        PutBE(out + kTrNumber, trNumber);
        PutBE(out + kRequesterWindow, requesterWindow);
        PutBE(out + kLocalAddress, localAddress);
        std::memcpy(out + kUserId, userId, kUserIdSize);
        PutBE(out + kDecryptedLength, decryptedLength);
        PutBE(out + kSequence, sequence);
        PutBE(out + kRequestKey, requestKey);
        PutBE(out + kErrorCode, errorCode);
    }

    // The fields a sealed body is bound to (its additional data), as they stand in the header:
    // the encrypted and compressed flags, the uncompressed length, TR, requester window, decrypted
    // length, sequence, request key and error code. Not the more-segments flag, which differs
    // between the segments of one sealed body, nor the client kind, local address and user id,
    // which route nothing.
    static constexpr size_t kBoundSize = 26;
    static void BoundFields(const uint8_t* header, uint8_t* out) {
        std::memcpy(out, header + kEncrypted, 2);
        std::memcpy(out + 2, header + kUncompressedLength, kLocalAddress - kUncompressedLength);
        std::memcpy(out + 14, header + kDecryptedLength, kSize - kDecryptedLength);
    }

    // Reads the header at the start of a frame (without its length); false when the frame is
    // shorter than a header.
    static bool Read(const uint8_t* data, size_t length, ServerPacketHeader& header) {
        using namespace zel::wire;
        if (!data || length < kSize)
            return false;
        header.encrypted = data[kEncrypted];
        header.compressed = data[kCompressed];
        header.moreSegments = data[kMoreSegments];
        header.clientKind = data[kClientKind];
        header.uncompressedLength = GetBE<uint32_t>(data + kUncompressedLength);
        header.trNumber = GetBE<uint32_t>(data + kTrNumber);
        header.requesterWindow = GetBE<uint32_t>(data + kRequesterWindow);
        header.localAddress = GetBE<uint32_t>(data + kLocalAddress);
        std::memcpy(header.userId, data + kUserId, kUserIdSize);
        header.decryptedLength = GetBE<uint32_t>(data + kDecryptedLength);
        header.sequence = GetBE<uint16_t>(data + kSequence);
        header.requestKey = GetBE<uint16_t>(data + kRequestKey);
        header.errorCode = GetBE<uint32_t>(data + kErrorCode);
        return true;
    }
};

// The decoded form mirrors the wire layout, which keeps the offset table above honest.
static_assert(sizeof(ServerPacketHeader) == ServerPacketHeader::kSize);
static_assert(offsetof(ServerPacketHeader, uncompressedLength) == ServerPacketHeader::kUncompressedLength);
static_assert(offsetof(ServerPacketHeader, trNumber) == ServerPacketHeader::kTrNumber);
static_assert(offsetof(ServerPacketHeader, localAddress) == ServerPacketHeader::kLocalAddress);
static_assert(offsetof(ServerPacketHeader, userId) == ServerPacketHeader::kUserId);
static_assert(offsetof(ServerPacketHeader, decryptedLength) == ServerPacketHeader::kDecryptedLength);
static_assert(offsetof(ServerPacketHeader, sequence) == ServerPacketHeader::kSequence);
static_assert(offsetof(ServerPacketHeader, requestKey) == ServerPacketHeader::kRequestKey);
static_assert(offsetof(ServerPacketHeader, errorCode) == ServerPacketHeader::kErrorCode);
static_assert(2 + (ServerPacketHeader::kLocalAddress - ServerPacketHeader::kUncompressedLength) +
                  (ServerPacketHeader::kSize - ServerPacketHeader::kDecryptedLength) ==
              ServerPacketHeader::kBoundSize);
