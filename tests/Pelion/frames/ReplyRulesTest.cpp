#include "Pelion/frames/ReplyRules.h"

#include "Pelion/frames/ConnMsgTTbl.h"

#include <gtest/gtest.h>

namespace {

ServerPacketHeader Header(uint32_t tr, uint16_t sequence, uint16_t key = 0, uint8_t sealed = 0, uint8_t more = 0) {
    ServerPacketHeader header;
    header.trNumber = tr;
    header.sequence = sequence;
    header.requestKey = key;
    header.encrypted = sealed;
    header.moreSegments = more;
    return header;
}

using V = CReplyRules::Verdict;

// The types the server pushes are the real-time rows of the TR table.
const CConnMsgTTbl& Table() {
    static const CConnMsgTTbl table = [] {
        CConnMsgTTbl rows;
        rows.AddRealtimeRows("190082 82\n190085 85\n");
        return rows;
    }();
    return table;
}

} // namespace

// Before the key and after it, for the requests 1 (TR 20001 key 5), 2 (TR 11) and 3 (TR 2).
TEST(ReplyRules, SealedOrPlainAndWhichRequestAFrameAnswers) {
    struct Case {
        const char* name;
        bool keyed;
        ServerPacketHeader frame;
        V verdict;
    };
    const Case cases[] = {
        {"before the key, a plain reply", false, Header(20001, 1, 5), V::Take},
        {"before the key, a frame nobody asked for", false, Header(99999, 9), V::Unasked},
        // Reports come only to a keyed session, sealed: before the key anybody could write one.
        {"before the key, a pushed report", false, Header(190085, 0), V::PushedBeforeTheKey},
        {"before the key, a pushed report flagged sealed", false, Header(190085, 0, 0, 1), V::PushedBeforeTheKey},
        {"before the key, a report type the table does not list", false, Header(190083, 0), V::Unasked},
        {"another TR under a waiting sequence", false, Header(20002, 1, 5), V::NotItsRequest},
        {"another request key under a waiting sequence", false, Header(20001, 1, 6), V::NotItsRequest},
        {"keyed, a sealed reply", true, Header(20001, 1, 5, 1), V::Take},
        {"keyed, the same reply in the clear", true, Header(20001, 1, 5, 0), V::Plain},
        // A flag other than 1 is no seal.
        {"keyed, flag 2", true, Header(20001, 1, 5, 2), V::Plain},
        {"keyed, the answer to the key in the clear", true, Header(11, 2), V::Take},
        {"keyed, the keep-alive in the clear", true, Header(2, 3), V::Take},
        {"keyed, a pushed report in the clear", true, Header(190082, 0), V::Plain},
        {"keyed, a sealed pushed report", true, Header(190082, 0, 0, 1), V::Take},
        // Pushed or not, a frame under a waiting sequence is that request's reply.
        {"keyed, a sealed report under a waiting sequence", true, Header(190082, 1, 0, 1), V::NotItsRequest},
        {"keyed, a plain frame nobody asked for", true, Header(99999, 9), V::Plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CReplyRules rules;
        rules.Sent(Header(20001, 1, 5));
        if (c.keyed) rules.Sent(Header(11, 2));
        rules.Sent(Header(2, 3));
        EXPECT_EQ(rules.Keyed(), c.keyed);
        EXPECT_EQ(rules.Judge(c.frame, &Table()), c.verdict);
    }
    // Without a table nothing is pushed.
    EXPECT_EQ(CReplyRules().Judge(Header(190085, 0), nullptr), V::Unasked);
}

TEST(ReplyRules, TheLastSegmentSettlesARequestAndANewOneTakesItsSequence) {
    CReplyRules rules;
    rules.Sent(Header(20001, 7, 5));
    EXPECT_EQ(rules.Judge(Header(20001, 7, 5, 0, 1), &Table()), V::Take);
    EXPECT_EQ(rules.Judge(Header(20001, 7, 5, 0, 1), &Table()), V::Take);
    EXPECT_EQ(rules.Judge(Header(20001, 7, 5, 0, 0), &Table()), V::Take);
    EXPECT_EQ(rules.Waiting(), 0u);
    // The same reply once more is one that answers nothing.
    EXPECT_EQ(rules.Judge(Header(20001, 7, 5), &Table()), V::Unasked);
    // After 65534 requests the sequence comes round: the newer request is the one waiting.
    rules.Sent(Header(20001, 8, 1));
    rules.Sent(Header(30001, 8, 2));
    EXPECT_EQ(rules.Judge(Header(20001, 8, 1), &Table()), V::NotItsRequest);
    EXPECT_EQ(rules.Judge(Header(30001, 8, 2), &Table()), V::Take);
    EXPECT_EQ(CReplyRules::Describe(V::Plain, Header(99999, 4, 1)),
              "PROTOCOL ERROR: a frame in the clear on a sealed session (TR 99999 key 1 sequence 4)");
    EXPECT_EQ(CReplyRules::Describe(V::PushedBeforeTheKey, Header(190085, 0)),
              "PROTOCOL ERROR: a pushed frame before the session key (TR 190085 key 0 sequence 0)");
}
