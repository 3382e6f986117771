#include "ReceivedFrame.h"

#include "IZelCmpr.h"
#include "IZelCrypto.h"
#include "ServerPacketHeader.h"

#include <limits>

ReceivedFrame::Outcome ReceivedFrame::Decode(const uint8_t* frame, size_t length, IZelCrypto* crypto,
                                             const uint8_t* sessionKey, IZelCmpr* codec, std::string& plain) {
    ServerPacketHeader header;
    if (!ServerPacketHeader::Read(frame, length, header) || length > size_t(std::numeric_limits<int>::max()))
        return DecryptionError;
    const size_t bodyLength = length - ServerPacketHeader::kSize;

    if (header.encrypted != 1) {
        plain.assign(reinterpret_cast<const char*>(frame), length);
    } else {
        // The body opens only under the header it was sealed with, and only once.
        uint8_t bound[ServerPacketHeader::kBoundSize];
        ServerPacketHeader::BoundFields(frame, bound);
        uint8_t* out = nullptr;
        int outLength = 0;
        const bool ok = crypto && sessionKey &&
                        crypto->OpenWithData(frame + ServerPacketHeader::kSize, int(bodyLength), bound,
                                             int(sizeof bound), &out, &outLength, sessionKey) != -1 &&
                        outLength >= 0 && uint32_t(outLength) == header.decryptedLength;
        // The header and the opened body, without a copy of the sealed frame on the way.
        if (ok) {
            plain.clear();
            plain.reserve(ServerPacketHeader::kSize + size_t(outLength));
            plain.append(reinterpret_cast<const char*>(frame), ServerPacketHeader::kSize);
            plain.append(reinterpret_cast<const char*>(out), size_t(outLength));
        }
        if (crypto) crypto->FreeBuffer(out);
        if (!ok) return DecryptionError;
    }
    if (header.compressed == 1) {
        unsigned char* out = nullptr;
        int outLength = 0;
        const auto* body = reinterpret_cast<const unsigned char*>(plain.data()) + ServerPacketHeader::kSize;
        const bool ok =
            codec &&
            codec->Decompress(&out, &outLength, body, int(plain.size() - ServerPacketHeader::kSize)) != -1 &&
            outLength >= 0 && uint32_t(outLength) == header.uncompressedLength;
        if (ok)
            plain.replace(ServerPacketHeader::kSize, std::string::npos, reinterpret_cast<const char*>(out),
                          size_t(outLength));
        delete[] out;
        if (!ok) return DecompressionError;
    }
    return Plain;
}

std::string ReceivedFrame::ErrorText(Outcome outcome, uint32_t trNumber) {
    const char* what = outcome == DecompressionError ? "Decompression" : "Decryption";
    return std::string("ERROR: ") + what + " error in TRCODE " + std::to_string(trNumber);
}
