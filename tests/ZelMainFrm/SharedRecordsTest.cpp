// The records and key numbers that the frame shares with the main program and the hot keys.
#include "ZelQtKey.h"
#include "ZelUserInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(QtKeyToVirtualKey, GivesTheDesignedKeyCodes) {
    struct Case {
        int key;
        bool keypad;
        int virtualKey;
    } cases[] = {
        {Qt::Key_A, false, 0x41},
        {Qt::Key_7, false, 0x37},
        {Qt::Key_F1, false, zel::VK_F1},
        {Qt::Key_F5, false, 0x74},
        {Qt::Key_F24, false, 0x87},
        {Qt::Key_Return, false, zel::VK_RETURN},
        {Qt::Key_Left, false, 0x25},
        {Qt::Key_Escape, false, 0x1B},
        {Qt::Key_PageDown, false, zel::VK_NEXT},
        {Qt::Key_5, true, 0x65},
        {Qt::Key_Plus, true, zel::VK_ADD},
        {Qt::Key_Plus, false, zel::VK_OEM_PLUS},
        {Qt::Key_Dollar, false, '4'},
        {Qt::Key_Left, true, 0x25},
        {Qt::Key_MediaPlay, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zel::QtKeyToVirtualKey(c.key, c.keypad), c.virtualKey)
            << std::hex << c.key << " " << c.keypad;
}

TEST(ZelUserInfo, OwnerOfAnAccountByItsKeyWithoutRegardToCase) {
    ZelUserInfo user;
    auto add = [&](const char* market, const char* broker, const char* number, const char* owner) {
        ZelAccInfo account;
        account[ZelAccInfo::Market] = market;
        account[ZelAccInfo::BrokerID] = broker;
        account[ZelAccInfo::AccntNum] = number;
        account[ZelAccInfo::PersonID] = owner;
        user.m_arrAccInfo.push_back(account);
    };
    add("S", "9A00", "1234567", "  A123456789 ");
    add("F", "9A00", "1234567", "B987654321");
    add("S", "9A00", "1234567", "second row");
    EXPECT_EQ(user.GetIdByAccount("s9a001234567"), "A123456789");
    EXPECT_EQ(user.GetIdByAccount("F9A001234567"), "B987654321");
    EXPECT_EQ(user.GetIdByAccount("S9A00123456"), "");
    EXPECT_EQ(user.GetIdByAccount(""), "");
}

} // namespace
