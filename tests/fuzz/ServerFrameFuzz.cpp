// Frames from the broker's servers, read as a connection reads its stream: the body length, the
// 44-byte header and the body. Every header reads back to its bytes, and a frame completed for
// sending reads as the same frame with only the connection's own fields changed.

#include "FuzzSupport.h"
#include "Pelion/ServerPacket.h"
#include "ServerPacketHeader.h"
#include "ZelCommon/PacketData.h"

#include <algorithm>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kPrefix = ServerPacketHeader::kLengthSize, kHeader = ServerPacketHeader::kSize;
    CSendSequence sequence;
    size_t at = 0;
    while (size - at >= kPrefix) {
        uint32_t bodyLength = 0;
        if (!CServerPacket::ReadBodyLength(data + at, bodyLength)) break; // the connection ends
        FUZZ_CHECK(bodyLength <= CServerPacket::kMaxBodyLength);
        if (size - at - kPrefix < kHeader + bodyLength) break; // waits for more
        const uint8_t* frame = data + at + kPrefix;
        const size_t length = kHeader + bodyLength;
        at += kPrefix + length;

        ServerPacketHeader header;
        FUZZ_CHECK(ServerPacketHeader::Read(frame, length, header));
        uint8_t written[kHeader];
        header.Write(written);
        FUZZ_CHECK(std::memcmp(written, frame, kHeader) == 0);
        FUZZ_CHECK(CServerPacket::TrNumber(CServerPacket::TrText(header.trNumber)) == header.trNumber);

        for (bool fileServer : {false, true}) {
            std::vector<uint8_t> wire =
                CServerPacket::CompleteFrame(frame, length, 0x7F000001, sequence, fileServer);
            FUZZ_CHECK(wire.size() == kPrefix + length);
            uint32_t wireBody = 0;
            FUZZ_CHECK(CServerPacket::ReadBodyLength(wire.data(), wireBody) && wireBody == bodyLength);
            ServerPacketHeader sent;
            FUZZ_CHECK(ServerPacketHeader::Read(wire.data() + kPrefix, length, sent));
            FUZZ_CHECK(sent.localAddress == 0x7F000001 && sent.sequence >= 1 && sent.sequence <= 0xFFFE);
            FUZZ_CHECK(sent.trNumber == header.trNumber && sent.errorCode == header.errorCode &&
                       sent.uncompressedLength == header.uncompressedLength);
            FUZZ_CHECK(std::memcmp(wire.data() + kPrefix + kHeader, frame + kHeader, bodyLength) == 0);
        }
    }
    FUZZ_CHECK(ServerPacketHeader::Read(data, size, *std::make_unique<ServerPacketHeader>()) ==
               (size >= kHeader));

    // The header of a request from texts a form supplies.
    fuzz::Pieces pieces(data, size);
    const std::string tr(pieces.Next()), user(pieces.Next());
    CPacketData packet;
    CServerPacket::WriteHeader(packet, tr, 0x1234, size % 2, static_cast<uint32_t>(size),
                               static_cast<int>(size % 3), user);
    ServerPacketHeader request;
    FUZZ_CHECK(packet.GetLength() == static_cast<int32_t>(kHeader));
    FUZZ_CHECK(ServerPacketHeader::Read(packet.GetData(), kHeader, request));
    FUZZ_CHECK(request.trNumber == CServerPacket::TrNumber(tr));
    FUZZ_CHECK(std::memcmp(request.userId, user.data(),
                           std::min(user.size(), ServerPacketHeader::kUserIdSize)) == 0);
    return 0;
}
