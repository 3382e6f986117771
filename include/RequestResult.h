#pragma once
// One result handed to forms and to control windows that sent a request themselves, and its byte
// form for the copy-data message (id 5 or 23) by which it reaches such a window. The byte form
// is written field by field, little-endian: target window, sequence number, message code, then
// the request key, the message text and the body, each behind its 32-bit length.

#include "WireBytes.h"

#include <cstdint>
#include <string>
#include <string_view>

class CRequestResult {
public:
    uint32_t m_hTargetWnd = 0;
    // The TR code, or the TR code, "_" and the sequence number when that is not 0.
    std::string m_strRequestKey;
    int m_nSeq = 0;
    // The reply body; not owned.
    const uint8_t* m_pData = nullptr;
    int m_nDataLen = 0;
    // The server's or a local error code (-9992 for a local time-out).
    int m_nMsgCode = 0;
    std::string m_strMsg;

    std::string ToBytes() const {
        std::string out;
        out.reserve(24 + m_strRequestKey.size() + m_strMsg.size() + size_t(m_nDataLen > 0 ? m_nDataLen : 0));
        Put(out, m_hTargetWnd);
        Put(out, uint32_t(m_nSeq));
        Put(out, uint32_t(m_nMsgCode));
        PutText(out, m_strRequestKey);
        PutText(out, m_strMsg);
        PutText(out, std::string_view(reinterpret_cast<const char*>(m_pData),
                                      m_pData && m_nDataLen > 0 ? size_t(m_nDataLen) : 0));
        return out;
    }

    // False when the bytes are not a whole byte form; the body then points into bytes.
    static bool FromBytes(std::string_view bytes, CRequestResult& result) {
        uint32_t target = 0, seq = 0, code = 0;
        std::string_view key, text, body;
        if (!Get(bytes, target) || !Get(bytes, seq) || !Get(bytes, code) || !GetText(bytes, key) ||
            !GetText(bytes, text) || !GetText(bytes, body) || !bytes.empty())
            return false;
        result.m_hTargetWnd = target;
        result.m_nSeq = int(seq);
        result.m_nMsgCode = int(code);
        result.m_strRequestKey = std::string(key);
        result.m_strMsg = std::string(text);
        result.m_pData = reinterpret_cast<const uint8_t*>(body.data());
        result.m_nDataLen = int(body.size());
        return true;
    }

private:
    static void Put(std::string& out, uint32_t value) {
        uint8_t word[4];
        zel::wire::PutLE(word, value);
        out.append(reinterpret_cast<const char*>(word), 4);
    }
    static void PutText(std::string& out, std::string_view text) {
        Put(out, uint32_t(text.size()));
        out.append(text);
    }
    static bool Get(std::string_view& in, uint32_t& value) {
        if (in.size() < 4) return false;
        value = zel::wire::GetLE<uint32_t>(reinterpret_cast<const uint8_t*>(in.data()));
        in.remove_prefix(4);
        return true;
    }
    static bool GetText(std::string_view& in, std::string_view& text) {
        uint32_t length = 0;
        if (!Get(in, length) || length > in.size() || length > uint32_t(INT32_MAX)) return false;
        text = in.substr(0, length);
        in.remove_prefix(length);
        return true;
    }
};
