// The filter lists and the matching rules of the certificate searches.

#include "BRDurododideATL/CertSearch.h"

#include <gtest/gtest.h>

namespace {

using Parts = std::vector<std::string>;

TEST(CertSearchTest, ListsBeginWithSlashesAndKeepLongFilters) {
    struct Case {
        const char* text;
        Parts list;
    } cases[] = {
        {"//I_O=ACME//I_O=OTHER//", {"I_O=ACME", "I_O=OTHER"}},
        {"I_O=ACME//", {}},          // no leading "//"
        {"//S_C=TW//", {"S_C=TW"}},  // as the main client's confirmation asks
        {"//abc//S_CN=Q1//tail", {"S_CN=Q1"}},  // 3 characters are too short; text after the last "//" is ignored
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCertList(c.text), c.list) << c.text;
}

TEST(CertSearchTest, SplittingKeepsCommasInsideValues) {
    EXPECT_EQ(SplitDn("C=TW, O=ACME, Inc., CN = Q1\\nOU=Desk\r\nL=x"),
              (Parts{"C=TW", "O=ACME, Inc.", "CN=Q1", "OU=Desk", "L=x"}));
    EXPECT_EQ(SplitFilter("S_CN=Q1,I_O=ACME,S_C=TW,X_O=1", "S_"), (Parts{"CN=Q1", "C=TW"}));
    EXPECT_EQ(SplitFilter("S_CN=Q1,I_O=ACME,S_C=TW", "I_"), (Parts{"O=ACME"}));
}

TEST(CertSearchTest, MatchingRules) {
    const Parts subject = SplitDn("C=TW, O=ACME, CN=Q123456789-00-ACME, SN=00AB12");
    struct Case {
        Parts filter;
        Parts parts;
        bool match;
    } cases[] = {
        {{}, subject, true},
        {{"CN=Q1"}, {}, false},
        {{"CN=Q123456789"}, subject, true},   // contained
        {{"CN=Q123456789-00-ACME"}, subject, true},
        {{"CN=Q999"}, subject, false},
        {{"O=ACME"}, subject, true},
        {{"O=ACME"}, SplitDn("O=ACME Inc."), false},  // equal, not contained
        {{"C=tw"}, subject, false},            // letter case counts
        {{"SN=00ab12"}, subject, true},        // but not for serials
        {{"L=Taipei"}, subject, false},        // only skipped parts: no match
        {{"CN=Q1", "L=Taipei"}, subject, true},  // a skipped part keeps the match
        {{"L=Taipei", "CN=Q9"}, subject, false},
        {{"CN=Q1", "C=US"}, subject, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchDnParts(c.filter, c.parts), c.match) << (c.filter.empty() ? "" : c.filter[0]);
}

} // namespace
