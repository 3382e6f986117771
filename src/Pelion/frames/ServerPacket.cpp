#include "Pelion/frames/ServerPacket.h"

#include "IZelCrypto.h"
#include "ServerPacketHeader.h"
#include "ZelCommon/packet/PacketData.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>

uint16_t CSendSequence::Next() {
    uint16_t value = ++m_nCounter;
    if (value == 0xFFFE)
        m_nCounter = 0;
    return value;
}

void CServerPacket::WriteHeader(CPacketData& packet, const std::string& trText, uint32_t requesterWindow,
                                bool encrypt, uint32_t requestKey, int loginKind, const std::string& userId) {
    ServerPacketHeader header;
    header.encrypted = encrypt ? 1 : 0;
    header.clientKind = loginKind == 2 ? 2 : 1;
    header.trNumber = TrNumber(trText);
    header.requesterWindow = requesterWindow;
    std::memset(header.userId, ' ', sizeof(header.userId));
    std::memcpy(header.userId, userId.data(), std::min(userId.size(), sizeof(header.userId)));
    header.requestKey = static_cast<uint16_t>(requestKey & 0xFFFF);
    uint8_t bytes[ServerPacketHeader::kSize];
    header.Write(bytes);
    packet.AddBinary(bytes, sizeof(bytes));
}

uint32_t CServerPacket::TrNumber(const std::string& trText) {
    const char* begin = trText.data();
    const char* end = begin + trText.size();
    while (begin != end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    uint32_t value = 0;
    if (std::from_chars(begin, end, value).ec != std::errc())
        return 0;
    return value;
}

std::string CServerPacket::TrText(uint32_t trNumber) {
    char text[16];
    std::snprintf(text, sizeof(text), "%06u", trNumber);
    return text;
}

std::vector<uint8_t> CServerPacket::CompleteFrame(const uint8_t* frame, size_t length, uint32_t localAddress,
                                                  CSendSequence& sequence, bool fileServer) {
    using namespace zel::wire;
    if (!frame || length < ServerPacketHeader::kSize || length - ServerPacketHeader::kSize > kMaxBodyLength)
        return {};
    std::vector<uint8_t> wire(ServerPacketHeader::kLengthSize + length);
    PutBE(wire.data(), static_cast<uint32_t>(length - ServerPacketHeader::kSize));
    uint8_t* header = wire.data() + ServerPacketHeader::kLengthSize;
    std::memcpy(header, frame, length);
    PutBE(header + ServerPacketHeader::kLocalAddress, localAddress);
    PutBE(header + ServerPacketHeader::kSequence, sequence.Next());
    if (fileServer) {
        // The file server reads a fixed tag where the user id and the decrypted length would be.
        std::memset(header + ServerPacketHeader::kUserId, 0, ServerPacketHeader::kSequence - ServerPacketHeader::kUserId);
        std::memcpy(header + ServerPacketHeader::kUserId, "qzvtk", 5);
    }
    return wire;
}

bool CServerPacket::SealBody(IZelCrypto* crypto, const std::string& sessionKey, const uint8_t* header,
                             const uint8_t* body, size_t length, std::string& sealed) {
    if (!crypto || sessionKey.size() != size_t(IZelCrypto::kSessionKeySize) ||
        length > size_t(INT_MAX - IZelCrypto::kBodyOverhead))
        return false;
    uint8_t bound[ServerPacketHeader::kBoundSize];
    ServerPacketHeader::BoundFields(header, bound);
    uint8_t* out = nullptr;
    int outLength = 0;
    const bool ok = crypto->SealWithData(body, int(length), bound, int(sizeof bound), &out, &outLength,
                                         reinterpret_cast<const uint8_t*>(sessionKey.data())) == 1;
    if (ok) sealed.assign(reinterpret_cast<const char*>(out), size_t(outLength));
    crypto->FreeBuffer(out);
    return ok;
}

bool CServerPacket::SealFrame(IZelCrypto* crypto, const std::string& sessionKey, std::vector<uint8_t>& wire) {
    constexpr size_t kHead = ServerPacketHeader::kLengthSize + ServerPacketHeader::kSize;
    std::string sealed;
    if (wire.size() < kHead || !SealBody(crypto, sessionKey, wire.data() + ServerPacketHeader::kLengthSize,
                                         wire.data() + kHead, wire.size() - kHead, sealed) ||
        sealed.size() > kMaxBodyLength)
        return false;
    wire.resize(kHead);
    wire.insert(wire.end(), sealed.begin(), sealed.end());
    zel::wire::PutBE(wire.data(), static_cast<uint32_t>(sealed.size()));
    return true;
}

bool CServerPacket::ReadBodyLength(const uint8_t* prefix, uint32_t& bodyLength) {
    bodyLength = zel::wire::GetBE<uint32_t>(prefix);
    return bodyLength <= kMaxBodyLength;
}
