#pragma once
// One result of a request, handed to the form that asked or, by copy-data, to the control
// window that asked. The reply body is not owned: it lives as long as the call that delivers
// the result, and a result is never kept after that call.

#include "WireBytes.h"
#include "ZelMsg.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CRequestResult {
public:
    // Local failures answered in this process.
    static constexpr int kTimeOut = -9992;
    static constexpr int kNotConnected = -9999;
    // Copy-data ids of a result sent to a control window: by sequence number.
    static constexpr uint32_t kResultId = 5;
    static constexpr uint32_t kFormResultId = 23;
    static constexpr int kFormResultSequence = 10000;

    zel::HWND m_hTargetWnd = 0;
    // The TR code, or code "_" sequence when the sequence number is not 0.
    std::string m_strRequestKey;
    int m_nSequence = 0;
    const uint8_t* m_pData = nullptr;
    int m_nDataLen = 0;
    // 0 success; a server code, or kTimeOut / kNotConnected.
    int m_nMsgCode = 0;
    std::string m_strMsg;
    std::vector<uint8_t> m_arrByte1;
    std::vector<uint8_t> m_arrByte2;

    uint32_t CopyDataId() const { return m_nSequence < kFormResultSequence ? kResultId : kFormResultId; }

    // Field by field, the body included, for a window that receives the result as copy-data.
    std::string ToBytes() const {
        std::string out;
        zel::wire::CWriter writer(out);
        writer.Put<uint32_t>(m_hTargetWnd);
        writer.PutBytes(m_strRequestKey);
        writer.Put<int32_t>(m_nSequence);
        const size_t dataLen = m_pData && m_nDataLen > 0 ? static_cast<size_t>(m_nDataLen) : 0;
        writer.PutBytes(std::string_view(reinterpret_cast<const char*>(m_pData), dataLen));
        writer.Put<int32_t>(m_nMsgCode);
        writer.PutBytes(m_strMsg);
        writer.PutBytes(AsText(m_arrByte1));
        writer.PutBytes(AsText(m_arrByte2));
        return out;
    }
    // The result's data points into bytes, which must outlive it. False, and the result
    // untouched, when the bytes are short or malformed.
    static bool FromBytes(std::string_view bytes, CRequestResult& result) {
        zel::wire::CReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        uint32_t window = 0;
        int32_t sequence = 0, code = 0;
        std::string_view key, data, message, byte1, byte2;
        if (!(reader.Get(window) && reader.GetBytes(key) && reader.Get(sequence) && reader.GetBytes(data) &&
              reader.Get(code) && reader.GetBytes(message) && reader.GetBytes(byte1) &&
              reader.GetBytes(byte2)))
            return false;
        result.m_hTargetWnd = window;
        result.m_strRequestKey = key;
        result.m_nSequence = sequence;
        result.m_pData = data.empty() ? nullptr : reinterpret_cast<const uint8_t*>(data.data());
        result.m_nDataLen = static_cast<int>(data.size());
        result.m_nMsgCode = code;
        result.m_strMsg = message;
        result.m_arrByte1.assign(byte1.begin(), byte1.end());
        result.m_arrByte2.assign(byte2.begin(), byte2.end());
        return true;
    }

private:
    static std::string_view AsText(const std::vector<uint8_t>& bytes) {
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
};
