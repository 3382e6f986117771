#include "ReplySeal.h"

#include "IZelCrypto.h"
#include "Pelion/frames/ServerPacket.h"

bool ComesBeforeTheKey(uint32_t tr) {
    return tr == 2 || tr == 10 || tr == 11;
}

bool SealsFrame(const std::string& sessionKey, uint32_t tr, bool requestSealed) {
    return sessionKey.size() == size_t(IZelCrypto::kSessionKeySize) && (requestSealed || !ComesBeforeTheKey(tr));
}

bool SealBody(IZelCrypto* crypto, const std::string& sessionKey, const ServerPacketHeader& request,
              CReplyHeader& header, std::string& body) {
    CReplyHeader sealed = header;
    sealed.encrypted = 1;
    sealed.decryptedLength = uint32_t(body.size());
    uint8_t bound[ServerPacketHeader::kSize];
    ReplyFrameHeader(request, sealed).Write(bound);
    std::string out;
    if (!CServerPacket::SealBody(crypto, sessionKey, bound, reinterpret_cast<const uint8_t*>(body.data()),
                                 body.size(), out))
        return false;
    header = sealed;
    body = std::move(out);
    return true;
}
