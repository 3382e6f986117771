// The filter lists and the matching rules of the certificate searches.

#include "TestPfx.h"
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

TEST(CertSearchTest, InstalledCertificateIsFoundByContainmentAndItsKey) {
    testpfx::Authority ca(testpfx::KeyType::Rsa, "ACME CA", "ACME");
    testpfx::CertSpec spec = testpfx::UserSpec("Q123456789");
    spec.serial = {0x0A, 0xBC};
    const testpfx::Identity user = ca.IssueIdentity(spec);
    const testpfx::Identity other = ca.IssueIdentity(testpfx::UserSpec("R123456789"));
    const std::string der = testpfx::Der(user.cert.get());
    const std::string otherDer = testpfx::Der(other.cert.get());
    const CKeyProvInfo soft{"soft", "AAAA-1", 1}, soft2{"soft", "AAAA-2", 1}, token{"pkcs11", "BBBB", 1}, none;
    // The installation's filter: the subject, ", SN=" and the serial; its parts need only be
    // contained (the serial in either letter case).
    const std::string filter = "C=TW, CN=Q123456789-00-TEST, SN=0abc";

    struct Add {
        const std::string* der;
        CKeyProvInfo key;
    };
    struct Case {
        const char* what;
        std::vector<Add> entries;
        std::string filter;
        int code;
        std::string container;
    } cases[] = {
        {"found with its key", {{&otherDer, soft2}, {&der, soft}}, filter, 0, "AAAA-1"},
        {"contained", {{&der, soft}}, "CN=Q1234, C=T", 0, "AAAA-1"},
        {"equal letters only", {{&der, soft}}, "CN=q123456789", 5010, ""},
        {"only other attributes", {{&der, soft}}, "L=Taipei", 5010, ""},
        {"another serial", {{&der, soft}}, "CN=Q123456789, SN=0ABD", 5010, ""},
        {"not there", {{&otherDer, soft}}, filter, 5010, ""},
        {"no key information", {{&der, none}}, filter, 5206, ""},
        {"key on a token", {{&der, token}}, filter, 5205, ""},
        {"the last accepted wins", {{&der, soft}, {&der, soft2}}, filter, 0, "AAAA-2"},
        {"a rejection before an acceptance is forgotten", {{&der, token}, {&der, soft2}}, filter, 0, "AAAA-2"},
        {"a rejection after an acceptance counts", {{&der, soft}, {&der, none}}, filter, 5206, ""},
    };
    for (const Case& c : cases) {
        CCertStore store;
        store.OpenMemory();
        for (const Add& add : c.entries)
            ASSERT_TRUE(store.Add(*add.der, CCertStore::AddMode::Always, add.key));
        CCertStore::Entry found;
        EXPECT_EQ(FindInstalledCert(store, c.filter, found), c.code) << c.what;
        if (c.code == 0) {
            EXPECT_EQ(found.der, der) << c.what;
            EXPECT_EQ(found.keyProv.container, c.container) << c.what;
        }
    }
}

} // namespace
