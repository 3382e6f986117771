#include "msgbus/BusContainer.h"

#include "EveryType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

TEST(BusContainer, EveryTypeKeepsItsTypeAndValue) {
    char buffer[512];
    CBusContainer map;
    BuildEveryType(buffer, sizeof buffer, map);
    ExpectEveryType(map);
    // The same bytes opened as a received attachment read alike.
    CBusContainer view;
    ASSERT_EQ(CBusContainer::Open(view, map.Bytes()), kBusOk);
    ExpectEveryType(view);
}

TEST(BusContainer, GettersTakeIntegersThatFitAndRefuseOtherTypes) {
    char buffer[256];
    CBusContainer map;
    ASSERT_EQ(CBusContainer::CreateMap(map, buffer, sizeof buffer), kBusOk);
    map.AddInt16("small", -3);
    map.AddUint32("big", 70000);
    map.AddString("text", "12");
    map.AddDouble("dbl", 2.0);
    int32_t i32 = 99;
    int16_t i16 = 99;
    uint32_t u32 = 99;
    double d = 0;
    EXPECT_EQ(map.GetInt32("small", i32), kBusOk);
    EXPECT_EQ(i32, -3);
    EXPECT_EQ(map.GetUint32("small", u32), kBusFail); // negative into unsigned
    EXPECT_EQ(map.GetInt16("big", i16), kBusFail);    // does not fit
    EXPECT_EQ(map.GetInt32("text", i32), kBusFail);   // text is not a number
    EXPECT_EQ(map.GetDouble("small", d), kBusFail);
    EXPECT_EQ(BusGetLastErrorInfo().subCode, BusSubCode::TypeMismatch);
    EXPECT_EQ(map.GetInt32("absent", i32), kBusNotFound);
    EXPECT_EQ(i16, 99);
    EXPECT_EQ(u32, 99u);
}

TEST(BusContainer, StreamOf128DoublesKeepsOrder) {
    char buffer[128 * 12 + 8];
    CBusContainer stream;
    ASSERT_EQ(CBusContainer::CreateStream(stream, buffer, sizeof buffer), kBusOk);
    for (int k = 0; k < 128; ++k)
        ASSERT_EQ(stream.AddDouble(nullptr, k * 0.25 - 3), kBusOk);
    BusField field;
    for (int k = 0; k < 128; ++k) {
        ASSERT_EQ(stream.GetNextField(field), kBusOk);
        EXPECT_EQ(field.d, k * 0.25 - 3);
    }
    EXPECT_EQ(stream.GetNextField(field), kBusEndOfStream);
}

TEST(BusContainer, AnAddThatDoesNotFitChangesNothing) {
    char buffer[24];
    std::memset(buffer, 0x5a, sizeof buffer);
    CBusContainer map;
    ASSERT_EQ(CBusContainer::CreateMap(map, buffer, sizeof buffer), kBusOk);
    ASSERT_EQ(map.AddInt32("a", 1), kBusOk);
    const std::string before(map.Bytes());
    EXPECT_EQ(map.AddString("b", "a text too long for the rest"), kBusFail);
    EXPECT_EQ(BusGetLastErrorInfo().subCode, BusSubCode::InsufficientSpace);
    EXPECT_EQ(map.Bytes(), before);
    EXPECT_EQ(static_cast<unsigned char>(buffer[before.size()]), 0x5a);
    int32_t a = 0;
    EXPECT_EQ(map.GetInt32("a", a), kBusOk);
    EXPECT_EQ(a, 1);
    BusField field;
    map.Rewind();
    EXPECT_EQ(map.GetNextField(field), kBusOk);
    EXPECT_EQ(map.GetNextField(field), kBusEndOfStream);
}

TEST(BusContainer, RefusesMisuse) {
    char buffer[64];
    CBusContainer map, stream;
    EXPECT_EQ(CBusContainer::CreateMap(map, buffer, 4), kBusFail); // not even a header fits
    ASSERT_EQ(CBusContainer::CreateMap(map, buffer, 32), kBusOk);
    ASSERT_EQ(CBusContainer::CreateStream(stream, buffer + 32, 32), kBusOk);
    EXPECT_EQ(map.AddInt32(nullptr, 1), kBusFail); // a map field needs a name
    EXPECT_EQ(stream.AddInt32("n", 1), kBusFail);  // a stream field has none
    EXPECT_EQ(map.AddContainer("self", map), kBusFail);
    ASSERT_EQ(map.CloseMapStream(), kBusOk);
    EXPECT_EQ(map.AddInt32("late", 1), kBusFail);
    EXPECT_EQ(BusGetLastErrorInfo().subCode, BusSubCode::ContainerClosed);
    CBusContainer view;
    EXPECT_EQ(CBusContainer::Open(view, "\x01"), kBusFail); // not a map or stream
}

TEST(BusContainer, DamagedReceivedMapStopsTheWalk) {
    char buffer[64];
    CBusContainer map;
    ASSERT_EQ(CBusContainer::CreateMap(map, buffer, sizeof buffer), kBusOk);
    map.AddInt32("a", 1);
    map.AddString("b", "hello");
    const std::string_view bytes = map.Bytes();
    CBusContainer cut;
    ASSERT_EQ(CBusContainer::Open(cut, bytes.substr(0, bytes.size() - 2)), kBusOk);
    BusField field;
    EXPECT_EQ(cut.GetNextField(field), kBusOk);
    EXPECT_EQ(cut.GetNextField(field), kBusFail);
    EXPECT_EQ(cut.GetNextField(field), kBusEndOfStream);
    std::string_view text;
    EXPECT_EQ(cut.GetStringPtr("b", text), kBusFail);
}

} // namespace
