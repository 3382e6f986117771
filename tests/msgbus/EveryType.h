#pragma once
// A map with one field of every type: built, sent and read back by the container and session tests.

#include "msgbus/BusContainer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

// Fills a map with one field of every type, at the edges of each range.
inline void FillEveryType(CBusContainer& map, CBusContainer& stream) {
    ASSERT_EQ(stream.AddDouble(nullptr, 1.5), kBusOk);
    ASSERT_EQ(stream.AddString("", "x"), kBusOk);
    ASSERT_EQ(stream.CloseMapStream(), kBusOk);
    ASSERT_EQ(map.AddChar("c", -5), kBusOk);
    ASSERT_EQ(map.AddInt16("i16", std::numeric_limits<int16_t>::min()), kBusOk);
    ASSERT_EQ(map.AddUint16("u16", std::numeric_limits<uint16_t>::max()), kBusOk);
    ASSERT_EQ(map.AddInt32("i32", std::numeric_limits<int32_t>::min()), kBusOk);
    ASSERT_EQ(map.AddUint32("u32", std::numeric_limits<uint32_t>::max()), kBusOk);
    ASSERT_EQ(map.AddInt64("i64", std::numeric_limits<int64_t>::min()), kBusOk);
    ASSERT_EQ(map.AddUint64("u64", std::numeric_limits<uint64_t>::max()), kBusOk);
    ASSERT_EQ(map.AddDouble("d", 12.5), kBusOk);
    ASSERT_EQ(map.AddString("s", "\xa4\xa4\xa4\xe5"), kBusOk);
    ASSERT_EQ(map.AddBinary("b", std::string("\0\1\2", 3)), kBusOk);
    ASSERT_EQ(map.AddContainer("st", stream), kBusOk);
    char inner[64];
    CBusContainer sub;
    ASSERT_EQ(CBusContainer::CreateMap(sub, inner, sizeof inner), kBusOk);
    ASSERT_EQ(sub.AddInt32("n", 7), kBusOk);
    ASSERT_EQ(map.AddContainer("m", sub), kBusOk);
}

// Reads a map filled by BuildEveryType, in order and by name.
inline void ExpectEveryType(CBusContainer map) {
    struct Expected {
        const char* name;
        BusFieldType type;
    };
    const Expected order[] = {
        {"c", BusFieldType::Char},     {"i16", BusFieldType::Int16},  {"u16", BusFieldType::Uint16},
        {"i32", BusFieldType::Int32},  {"u32", BusFieldType::Uint32}, {"i64", BusFieldType::Int64},
        {"u64", BusFieldType::Uint64}, {"d", BusFieldType::Double},   {"s", BusFieldType::String},
        {"b", BusFieldType::Binary},   {"st", BusFieldType::Stream},  {"m", BusFieldType::Map}};
    map.Rewind();
    BusField field;
    std::string_view name;
    for (const Expected& e : order) {
        ASSERT_EQ(map.GetNextField(field, &name), kBusOk) << e.name;
        EXPECT_EQ(name, e.name);
        EXPECT_EQ(field.type, e.type) << e.name;
    }
    EXPECT_EQ(map.GetNextField(field, &name), kBusEndOfStream);

    char c = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    double d = 0;
    std::string_view s, b;
    EXPECT_EQ(map.GetChar("c", c), kBusOk);
    EXPECT_EQ(c, -5);
    EXPECT_EQ(map.GetInt16("i16", i16), kBusOk);
    EXPECT_EQ(i16, std::numeric_limits<int16_t>::min());
    EXPECT_EQ(map.GetUint16("u16", u16), kBusOk);
    EXPECT_EQ(u16, std::numeric_limits<uint16_t>::max());
    EXPECT_EQ(map.GetInt32("i32", i32), kBusOk);
    EXPECT_EQ(i32, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(map.GetUint32("u32", u32), kBusOk);
    EXPECT_EQ(u32, std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(map.GetInt64("i64", i64), kBusOk);
    EXPECT_EQ(i64, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(map.GetUint64("u64", u64), kBusOk);
    EXPECT_EQ(u64, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(map.GetDouble("d", d), kBusOk);
    EXPECT_EQ(d, 12.5);
    EXPECT_EQ(map.GetStringPtr("s", s), kBusOk);
    EXPECT_EQ(s, "\xa4\xa4\xa4\xe5");
    EXPECT_EQ(map.GetBinaryPtr("b", b), kBusOk);
    EXPECT_EQ(b, std::string_view("\0\1\2", 3));

    CBusContainer stream, sub;
    ASSERT_EQ(map.GetContainer("st", stream), kBusOk);
    EXPECT_FALSE(stream.IsMap());
    ASSERT_EQ(stream.GetNextField(field), kBusOk);
    EXPECT_EQ(field.type, BusFieldType::Double);
    EXPECT_EQ(field.d, 1.5);
    ASSERT_EQ(stream.GetNextField(field), kBusOk);
    EXPECT_EQ(field.bytes, "x");
    EXPECT_EQ(stream.GetNextField(field), kBusEndOfStream);
    ASSERT_EQ(map.GetContainer("m", sub), kBusOk);
    EXPECT_EQ(sub.GetInt32("n", i32), kBusOk);
    EXPECT_EQ(i32, 7);
}

// A map with one field of every type, at the edges of each range.
inline void BuildEveryType(char* buffer, size_t size, CBusContainer& map) {
    static char streamBuffer[64];
    CBusContainer stream;
    ASSERT_EQ(CBusContainer::CreateMap(map, buffer, size), kBusOk);
    ASSERT_EQ(CBusContainer::CreateStream(stream, streamBuffer, sizeof streamBuffer), kBusOk);
    FillEveryType(map, stream);
}
