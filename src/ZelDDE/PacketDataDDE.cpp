#include "PacketDataDDE.h"

#include "WireBytes.h"

bool CPacketDataDDE::Holds(int32_t offset, int32_t length) const {
    return offset >= 0 && length >= 0 && static_cast<int64_t>(offset) + length <= GetLength();
}

std::optional<std::string> CPacketDataDDE::GetStringAt(int32_t offset, int32_t length) const {
    if (!Holds(offset, length)) return std::nullopt;
    return GetString(offset, length);
}

std::optional<int32_t> CPacketDataDDE::GetLongAt(int32_t offset) const {
    if (!Holds(offset, 4)) return std::nullopt;
    return zel::wire::GetBE<int32_t>(GetData() + offset);
}
