#include "msgbus/BusTopic.h"
#include "msgbus/BusTypes.h"

#include <gtest/gtest.h>

namespace {

TEST(BusTopic, MapsToSubjectsAndBackUnchanged) {
    struct Case {
        std::string topic;
        std::string subject;
    };
    const Case cases[] = {
        {"QUO/v2/STK/x/TSE/2330", "QUO.v2.STK.x.TSE.2330"},
        // Dots inside a level must not become subject levels.
        {"BST/127.0.0.1:4222/A123456789", "BST.127%2E0%2E0%2E1:4222.A123456789"},
        {"QUO/v2/STK/*/*/2330", "QUO.v2.STK.*.*.2330"},
        {"SNA/v1/>", "SNA.v1.>"},
        // Wildcard characters inside a level are plain characters.
        {"A/b*/c>d", "A.b%2A.c%3Ed"},
        {"A/50% off/x", "A.50%25%20off.x"},
        {"MKT/\xa5\x78\xc6\x57/\t", "MKT.%A5x%C6W.%09"}, // Big5 bytes and a tab
        {"MKT//L", "MKT.%.L"},                           // an empty level
        {"REQ/", "REQ.%"},
        {"/REQ", "%.REQ"},
        {"Q", "Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        std::string subject;
        ASSERT_TRUE(CBusTopic::ToSubject(c.topic, subject));
        EXPECT_EQ(subject, c.subject);
        EXPECT_EQ(CBusTopic::FromSubject(subject), c.topic);
    }
}

TEST(BusTopic, RefusesEmptyAndOverlongTopics) {
    std::string subject;
    EXPECT_TRUE(CBusTopic::ToSubject(std::string(250, 'a'), subject));
    EXPECT_FALSE(CBusTopic::ToSubject(std::string(251, 'a'), subject));
    EXPECT_EQ(BusGetLastErrorInfo().subCode, BusSubCode::TopicTooLarge);
    EXPECT_FALSE(CBusTopic::ToSubject("", subject));
    EXPECT_EQ(BusGetLastErrorInfo().subCode, BusSubCode::InvalidTopic);
}

TEST(BusTopic, SubjectFromOutsideWithStrayPercentSignsStaysReadable) {
    EXPECT_EQ(CBusTopic::FromSubject("a.%4.b%"), "a/%4/b%");
    EXPECT_EQ(CBusTopic::EscapeLevel("us.er/1"), "us%2Eer%2F1");
}

} // namespace
