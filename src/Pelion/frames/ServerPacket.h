#pragma once
// The frames that go to the broker's servers: the header written in front of a request body,
// and what a connection adds when it sends the frame (body length, local address, sequence and,
// for the file server, its tag).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CPacketData;
class IZelCrypto;

// The send sequence of one connection: 1, 2, ... 65534, then 1 again; 0 and 65535 never go out.
class CSendSequence {
public:
    uint16_t Next();

private:
    uint16_t m_nCounter = 0;
};

class CServerPacket {
public:
    // The longest body accepted in a frame. A received length above it is a protocol error: the
    // connection ends instead of allocating what a peer asks for.
    static constexpr uint32_t kMaxBodyLength = 64u << 20;

    // Appends the 44-byte header of a request: the encrypt flag, client kind 2 for login kind 2
    // (else 1), the TR text as a number, the requester window, the user id blank-padded and cut
    // to 12 bytes, the low 16 bits of the request key; every other field 0 (the connection fills
    // the local address and the sequence).
    static void WriteHeader(CPacketData& packet, const std::string& trText, uint32_t requesterWindow, bool encrypt,
                            uint32_t requestKey, int loginKind, const std::string& userId);
    // The TR text read as a decimal number ("020000" gives 20000); 0 when it starts with no digit.
    static uint32_t TrNumber(const std::string& trText);
    // The six-digit TR text of a TR number ("%06d"), the form of the TR table's keys.
    static std::string TrText(uint32_t trNumber);

    // The bytes that go on the wire for a frame (header and body): the body length, then the
    // frame with the local IPv4 address at offset 16 and the connection's next sequence at 36;
    // for the file server, offsets 20 to 35 cleared and "qzvtk" at 20. Empty when the frame is
    // shorter than a header or its body longer than kMaxBodyLength.
    static std::vector<uint8_t> CompleteFrame(const uint8_t* frame, size_t length, uint32_t localAddress,
                                              CSendSequence& sequence, bool fileServer);
    // A body sealed under the session key, bound to its frame's header (the fields of
    // ServerPacketHeader::BoundFields, as written there); false when the cipher fails.
    static bool SealBody(IZelCrypto* crypto, const std::string& sessionKey, const uint8_t* header,
                         const uint8_t* body, size_t length, std::string& sealed);
    // Seals the body of a frame completed for sending (the wire bytes of CompleteFrame) in place,
    // once its sequence is written, and its length with it; false when the cipher fails or the
    // sealed body would pass kMaxBodyLength.
    static bool SealFrame(IZelCrypto* crypto, const std::string& sessionKey, std::vector<uint8_t>& wire);
    // The body length in front of a received frame; false when it is above kMaxBodyLength.
    static bool ReadBodyLength(const uint8_t* prefix, uint32_t& bodyLength);
};
