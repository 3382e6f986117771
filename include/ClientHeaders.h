#pragma once
// The 24-byte headers between the communications process and its client windows: a request
// header in front of every request body a client sends, a result header in front of every reply
// body it gets. Integers are little-endian (the machine order of every program of the system).
// Both are read and written field by field, never laid over the bytes.

#include "WireBytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

struct ClientRequestHeader {
    static constexpr size_t kSize = 24;
    static constexpr size_t kTrSize = 8;
    enum Offset : size_t { kRequesterWindow = 0, kRequestKey = 4, kTr = 8, kEncrypt = 18, kSecondFlag = 19 };

    uint32_t requesterWindow = 0;
    // Only the low 16 bits travel to the servers.
    uint32_t requestKey = 0;
    // The TR text, zero-terminated when shorter than the field.
    char tr[kTrSize] = {};
    uint8_t zero1[2] = {};
    // 1: the body is encrypted before it is sent.
    uint8_t encrypt = 0;
    uint8_t secondFlag = 0;
    uint8_t zero2[4] = {};

    // The TR text up to its first zero byte, never past the field.
    std::string TrText() const { return std::string(tr, strnlen(tr, kTrSize)); }
    void SetTr(const std::string& text) {
        std::memset(tr, 0, kTrSize);
        std::memcpy(tr, text.data(), text.size() < kTrSize ? text.size() : kTrSize - 1);
    }

    void Write(uint8_t* out) const {
        std::memset(out, 0, kSize);
        zel::wire::PutLE(out + kRequesterWindow, requesterWindow);
        zel::wire::PutLE(out + kRequestKey, requestKey);
        std::memcpy(out + kTr, tr, kTrSize);
        out[kEncrypt] = encrypt;
        out[kSecondFlag] = secondFlag;
    }

    // False when the data is shorter than the header.
    static bool Read(const uint8_t* data, size_t length, ClientRequestHeader& header) {
        if (!data || length < kSize)
            return false;
        header = ClientRequestHeader();
        header.requesterWindow = zel::wire::GetLE<uint32_t>(data + kRequesterWindow);
        header.requestKey = zel::wire::GetLE<uint32_t>(data + kRequestKey);
        std::memcpy(header.tr, data + kTr, kTrSize);
        header.encrypt = data[kEncrypt];
        header.secondFlag = data[kSecondFlag];
        return true;
    }
};

struct ClientResultHeader {
    static constexpr size_t kSize = 24;
    static constexpr size_t kTrSize = 10;
    enum Offset : size_t { kRequesterWindow = 0, kRequestKey = 4, kTr = 8, kFromServer = 18, kErrorCode = 20 };

    uint32_t requesterWindow = 0;
    // 0 to 65535: the key that travelled with the request.
    uint32_t requestKey = 0;
    // The TR number as decimal text without leading zeros, zero-padded.
    char tr[kTrSize] = {};
    // 1 for a reply relayed from a server, 0 for results made in the process.
    uint8_t fromServer = 0;
    uint8_t zero = 0;
    uint32_t errorCode = 0;

    std::string TrText() const { return std::string(tr, strnlen(tr, kTrSize)); }
    void SetTr(const std::string& text) {
        std::memset(tr, 0, kTrSize);
        std::memcpy(tr, text.data(), text.size() < kTrSize ? text.size() : kTrSize);
    }

    void Write(uint8_t* out) const {
        zel::wire::PutLE(out + kRequesterWindow, requesterWindow);
        zel::wire::PutLE(out + kRequestKey, requestKey);
        std::memcpy(out + kTr, tr, kTrSize);
        out[kFromServer] = fromServer;
        out[kFromServer + 1] = 0;
        zel::wire::PutLE(out + kErrorCode, errorCode);
    }

    static bool Read(const uint8_t* data, size_t length, ClientResultHeader& header) {
        if (!data || length < kSize)
            return false;
        header = ClientResultHeader();
        header.requesterWindow = zel::wire::GetLE<uint32_t>(data + kRequesterWindow);
        header.requestKey = zel::wire::GetLE<uint32_t>(data + kRequestKey);
        std::memcpy(header.tr, data + kTr, kTrSize);
        header.fromServer = data[kFromServer];
        header.errorCode = zel::wire::GetLE<uint32_t>(data + kErrorCode);
        return true;
    }
};

static_assert(sizeof(ClientRequestHeader) == ClientRequestHeader::kSize);
static_assert(offsetof(ClientRequestHeader, tr) == ClientRequestHeader::kTr);
static_assert(offsetof(ClientRequestHeader, encrypt) == ClientRequestHeader::kEncrypt);
static_assert(offsetof(ClientRequestHeader, secondFlag) == ClientRequestHeader::kSecondFlag);
static_assert(sizeof(ClientResultHeader) == ClientResultHeader::kSize);
static_assert(offsetof(ClientResultHeader, tr) == ClientResultHeader::kTr);
static_assert(offsetof(ClientResultHeader, fromServer) == ClientResultHeader::kFromServer);
static_assert(offsetof(ClientResultHeader, errorCode) == ClientResultHeader::kErrorCode);
