#pragma once
// Typed map and stream containers. A map holds named fields, a stream unnamed ones in order;
// every field keeps its type across the bus. On the wire a map is a MessagePack map from name to
// [type code, value] and a stream an array of [type code, value].
//
// A container being written lives in a buffer the caller sizes: an add that does not fit fails
// and leaves the container as it was. A container being read (a message's map attachment, or a
// container inside another) is a view over bytes it does not own.

#include "msgbus/BusTypes.h"
#include "msgbus/MsgBusExport.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class BusFieldType : uint8_t {
    None = 0,
    Char = 1,
    Int16 = 2,
    Uint16 = 3,
    Int32 = 4,
    Uint32 = 5,
    Int64 = 6,
    Uint64 = 7,
    Double = 8,
    String = 9,
    Binary = 10,
    Stream = 11,
    Map = 12,
};

struct BusField;

class ZEL_MSGBUS_API CBusContainer {
public:
    CBusContainer() = default;

    static int CreateMap(CBusContainer& map, void* buffer, size_t size);
    static int CreateStream(CBusContainer& stream, void* buffer, size_t size);
    // A read-only view over a map or stream element.
    static int Open(CBusContainer& container, std::string_view bytes);

    bool IsMap() const { return m_isMap; }
    bool IsValid() const { return m_data != nullptr; }
    // The container's MessagePack bytes.
    std::string_view Bytes() const { return {m_data, m_size}; }

    // Adding: a map needs a non-empty name, a stream takes none (null or empty).
    int AddChar(const char* name, char value);
    int AddInt16(const char* name, int16_t value);
    int AddUint16(const char* name, uint16_t value);
    int AddInt32(const char* name, int32_t value);
    int AddUint32(const char* name, uint32_t value);
    int AddInt64(const char* name, int64_t value);
    int AddUint64(const char* name, uint64_t value);
    int AddDouble(const char* name, double value);
    int AddString(const char* name, std::string_view value);
    int AddBinary(const char* name, std::string_view value);
    // Copies a map or stream (written or read) in as one field.
    int AddContainer(const char* name, const CBusContainer& container);
    // No more adds; the bytes stay readable.
    int CloseMapStream();

    // Reading in order: kBusEndOfStream after the last field.
    void Rewind();
    int GetNextField(BusField& field, std::string_view* name = nullptr);
    // Reading a map's field by name. Integer getters take any integer field whose value fits.
    int GetField(std::string_view name, BusField& field) const;
    int GetChar(std::string_view name, char& value) const;
    int GetInt16(std::string_view name, int16_t& value) const;
    int GetUint16(std::string_view name, uint16_t& value) const;
    int GetInt32(std::string_view name, int32_t& value) const;
    int GetUint32(std::string_view name, uint32_t& value) const;
    int GetInt64(std::string_view name, int64_t& value) const;
    int GetUint64(std::string_view name, uint64_t& value) const;
    int GetDouble(std::string_view name, double& value) const;
    // The text in place (not NUL-terminated).
    int GetStringPtr(std::string_view name, std::string_view& value) const;
    int GetBinaryPtr(std::string_view name, std::string_view& value) const;
    int GetContainer(std::string_view name, CBusContainer& value) const;

private:
    template <typename Write> int Add(const char* name, BusFieldType type, Write write);
    template <typename T> int GetInteger(std::string_view name, T& value) const;
    int ReadFieldAt(size_t& offset, BusField& field, std::string_view* name) const;

    char* m_buffer = nullptr; // null for a read-only view
    const char* m_data = nullptr;
    size_t m_capacity = 0;
    size_t m_size = 0;
    uint32_t m_count = 0;
    bool m_isMap = false;
    bool m_closed = false;
    size_t m_start = 0; // where the first field begins
    size_t m_cursor = 0;
    uint32_t m_cursorIndex = 0;
};

// One field as read. Signed integer types fill i, unsigned ones u (Char is signed).
struct BusField {
    BusFieldType type = BusFieldType::None;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    std::string_view bytes;  // String and Binary
    CBusContainer container; // Stream and Map
};
