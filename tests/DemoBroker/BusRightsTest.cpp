// The message-bus users that --init makes: nats-server runs the configuration as written, and
// each demo user reaches its own subjects and the quote families only.

#include "DemoBrokerFixture.h"
#include "NatsServer.h"
#include "msgbus/BusSession.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

// Collects the topics a session delivers. OnMsg appends under the mutex and WaitFor sleeps on the
// condition variable, so delivery may happen on a different thread from the test's. Topics are
// only added, never removed, and stay in order of arrival, which lets a test compare the whole
// list.
struct Inbox {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> topics;

    // Static, because the session takes a plain function pointer; the Inbox comes back through the
    // user pointer that Open sets. The Inbox therefore has to outlive its session, which the tests
    // ensure by declaring it first.
    static int OnMsg(CBusSession*, CBusMsg* msg, void* user) {
        auto* self = static_cast<Inbox*>(user);
        std::string topic;
        msg->GetDestination(topic);
        std::lock_guard lock(self->mutex);
        self->topics.push_back(topic);
        self->changed.notify_all();
        return 0;
    }
    // The predicate is checked before sleeping, so a topic that arrived before the call returns
    // true at once. Otherwise each delivery wakes it to search again, and after 5 seconds without
    // a match it returns false.
    bool WaitFor(const std::string& topic) {
        std::unique_lock lock(mutex);
        return changed.wait_for(
            lock, 5s, [&] { return std::find(topics.begin(), topics.end(), topic) != topics.end(); });
    }
};

// Runs nats-server alone on the configuration that --init wrote; the broker itself is not started
// in these tests. Sessions are locals of the test bodies, so they are destroyed before m_context,
// with which they were created.
class BusRightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_broker.Initialised()) << m_broker.Output();
        ASSERT_TRUE(m_server.StartConfig(Conf(), m_broker.State() + "/nats-server.log"))
            << m_server.LogText();
    }
    std::string Conf() const { return m_broker.State() + "/nats-server.conf"; }
    std::string BusPassword(const std::string& user) const {
        return CProfile::GetString(m_broker.State() + "/bus-users.ini", user, "Password");
    }

    // Creates a session but does not connect it, so that a test can check the result of Connect
    // itself, including a refused login. An empty password stands for the user's own from
    // bus-users.ini.
    std::unique_ptr<CBusSession> Open(Inbox& inbox, const std::string& user, std::string password = {}) {
        if (password.empty()) password = BusPassword(user);
        const std::string host = m_server.HostPort();
        const std::string name = "HT.test/127.0.0.1:1/" + user;
        // Names and values alternate and a null pair ends the list, so an added property must come
        // as a pair before it. The values point into the strings above, which live until Open
        // returns.
        const char* props[] = {"SESSION_HOST",
                               host.c_str(),
                               "SESSION_VPN_NAME",
                               "demo",
                               "SESSION_USERNAME",
                               user.c_str(),
                               "SESSION_PASSWORD",
                               password.c_str(),
                               "SESSION_CLIENT_NAME",
                               name.c_str(),
                               "SESSION_CONNECT_TIMEOUT_MS",
                               "3000",
                               nullptr,
                               nullptr};
        BusSessionCallbacks callbacks;
        callbacks.rxMsg = &Inbox::OnMsg;
        callbacks.rxMsgUser = &inbox;
        std::unique_ptr<CBusSession> session;
        EXPECT_EQ(CBusSession::Create(props, m_context, callbacks, session), kBusOk);
        return session;
    }
    // The result tells only that the message was handed over, not that the server let it through:
    // a publication without the right to it is dropped there. Tests must look at what a subscriber
    // receives.
    static int Send(CBusSession& session, const std::string& topic) {
        BusMsgPtr msg(CBusMsg::Alloc());
        if (msg->SetDestination(topic) != kBusOk) return kBusFail;
        msg->SetBinaryAttachmentString("+2330");
        return session.SendMsg(*msg);
    }

    CDemoBrokerFixture m_broker;
    NatsServer m_server;
    CBusContext m_context;
};

// A state kept from before a demo user joined: --init again keeps every password there is and
// draws the newcomer's, so the broker starts and the user logs in.
TEST(BrokerStateUpgrade, InitAddsAUserTheStateDoesNotKnowAndKeepsTheOthers) {
    CDemoBrokerFixture broker;
    ASSERT_TRUE(broker.Initialised()) << broker.Output();
    const std::string state = broker.State();
    const std::string busUsers = state + "/bus-users.ini", hashes = state + "/demo-users.ini",
                      note = state + "/demo-credentials.ini";
    // Rewrites an ini file without one section. A header line decides whether the lines after it
    // are kept: [DEMO00023] turns inside on, so it and its keys are left out until the next header
    // turns it off again.
    const auto dropSection = [](const std::string& file, const std::string& name) {
        std::ifstream in(file);
        std::string kept, line;
        bool inside = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] == '[') inside = line == "[" + name + "]";
            if (!inside) kept += line + "\n";
        }
        // The temporary stream is closed at the end of this statement, so the shortened file is
        // complete before anything reads it.
        std::ofstream(file, std::ios::trunc) << kept;
    };
    for (const std::string& file : {busUsers, hashes, note})
        dropSection(file, "DEMO00023");
    const std::string busBefore = CProfile::GetString(busUsers, "DEMO01", "Password");
    const std::string loginBefore = CProfile::GetString(note, "DEMO01", "Password");
    // Shows that the section is really gone; otherwise the length check after --init could pass on
    // the old password.
    ASSERT_TRUE(CProfile::GetString(busUsers, "DEMO00023", "Password").empty());

    std::string output;
    ASSERT_TRUE(RunInit(CDemoBrokerFixture::Program(), state, broker.Root(), output)) << output;
    EXPECT_EQ(CProfile::GetString(busUsers, "DEMO01", "Password"), busBefore);
    EXPECT_EQ(CProfile::GetString(note, "DEMO01", "Password"), loginBefore);
    EXPECT_GE(CProfile::GetString(busUsers, "DEMO00023", "Password").size(), 12u);
    EXPECT_FALSE(CProfile::GetString(note, "DEMO00023", "Password").empty());
    EXPECT_FALSE(CProfile::GetString(hashes, "DEMO00023", "Hash").empty());
    for (const std::string& file : {busUsers, hashes, note}) {
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        // The mask leaves out the file type bits, so this compares permissions alone: read and
        // write for the owner, nothing for others.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
    EXPECT_TRUE(broker.Start()) << broker.Output();
}

// The note names the login edition each user needs (staff with rights 370: edition 2); a note
// written before it did gets the editions from --init, and keeps its passwords and privacy.
TEST(BrokerStateUpgrade, TheNoteNamesTheUsersLoginEditionsAndInitAddsThemToAnOlderNote) {
    CDemoBrokerFixture broker;
    ASSERT_TRUE(broker.Initialised()) << broker.Output();
    const std::string state = broker.State(), note = state + "/demo-credentials.ini";
    // Reads the note afresh at each call, in a fixed order of users, so the third value is that of
    // DEMO000052, the one expected to be 2.
    const auto editions = [&note] {
        std::vector<std::string> got;
        for (const char* user : {"DEMO01", "DEMO00023", "DEMO000052", "DEMO000071", "E123456784"})
            got.push_back(CProfile::GetString(note, user, "Edition"));
        return got;
    };
    const std::vector<std::string> wanted{"0", "0", "2", "0", "0"};
    EXPECT_EQ(editions(), wanted);

    std::ifstream in(note);
    std::string older, line;
    while (std::getline(in, line))
        if (!line.starts_with("Edition=")) older += line + "\n";
    in.close();
    std::ofstream(note, std::ios::trunc) << older;
    // A missing key reads as an empty string, so five empty strings prove that every edition was
    // removed before --init runs again.
    ASSERT_EQ(editions(), std::vector<std::string>(5));
    const std::string password = CProfile::GetString(note, "DEMO000052", "Password");

    std::string output;
    ASSERT_TRUE(RunInit(CDemoBrokerFixture::Program(), state, broker.Root(), output)) << output;
    EXPECT_EQ(editions(), wanted);
    EXPECT_EQ(CProfile::GetString(note, "DEMO000052", "Password"), password);
    struct stat info {};
    ASSERT_EQ(::stat(note.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(BusRightsTest, ConfigurationIsPrivateAndPasswordsAreDrawnPerUser) {
    struct stat info {};
    ASSERT_EQ(::stat(Conf().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((m_broker.State() + "/bus-users.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string a = BusPassword("DEMO01"), b = BusPassword("DEMO00023"),
                      service = BusPassword("demobus");
    EXPECT_GE(a.size(), 12u);
    EXPECT_NE(a, b);
    EXPECT_NE(a, service);
    // Not the login password, and never in what --init printed.
    EXPECT_NE(a, m_broker.Password("DEMO01"));
    EXPECT_EQ(m_broker.Output().find(a), std::string::npos);
    EXPECT_NE(m_server.LogText().find("127.0.0.1:"), std::string::npos);

    Inbox inbox;
    // The wrong password is a valid one of another user, so the refusal shows that the server ties
    // each password to its user.
    auto wrong = Open(inbox, "DEMO01", b);
    EXPECT_NE(wrong->Connect(), kBusOk);
    auto right = Open(inbox, "DEMO01");
    EXPECT_EQ(right->Connect(), kBusOk);
}

TEST_F(BusRightsTest, UserSubscribesToItsOwnSubjectsAndTheQuoteFamiliesOnly) {
    Inbox inbox;
    auto user = Open(inbox, "DEMO01");
    ASSERT_EQ(user->Connect(), kBusOk);
    struct Case {
        const char* topic;
        bool allowed;
    };
    // REQ/HTS, _CACHE/demo_lvc and the user's own SUB/M subject are refused here although the next
    // test publishes to them as the same user: the rights to subscribe and to publish are
    // separate.
    const Case cases[] = {
        {"QUO/v1/TSE/2330", true},
        {"SNP/v1/TSE/2330", true},
        {"ST/x", true},
        {"IUD/x/y", true},
        {"BST/M/DEMO01", true},
        {"_INBOX/DEMO01/abc", true},
        {"_INBOX/DEMO00023/abc", false},
        {"BST/M/DEMO00023", false},
        {"REQ/HTS", false},
        {"SUB/M/127.0.0.1:1/DEMO01", false},
        {"_CACHE/demo_lvc", false},
    };
    // Waiting for the confirmation is what brings the server's refusal back as the return value,
    // so each row checks its allowed or refused outcome directly.
    for (const Case& c : cases)
        EXPECT_EQ(user->TopicSubscribe(c.topic, kBusSubscribeWaitForConfirm) == kBusOk, c.allowed) << c.topic;
}

TEST_F(BusRightsTest, OnlyTheServiceUserPublishesToInboxesAndQuotes) {
    Inbox seen, unused;
    auto service = Open(seen, "demobus");
    auto user = Open(unused, "DEMO01");
    ASSERT_EQ(service->Connect(), kBusOk);
    ASSERT_EQ(user->Connect(), kBusOk);
    // Both subscriptions are confirmed before the user sends anything, so a forbidden publication
    // that got through would be recorded in seen.
    for (const char* topic : {">", "_INBOX/>"})
        ASSERT_EQ(service->TopicSubscribe(topic, kBusSubscribeWaitForConfirm), kBusOk);
    // Refused publications are dropped by the server; a connection's messages keep their order,
    // so once the last allowed one arrives, none of the refused ones can follow.
    for (const char* topic : {"SUB/M/127.0.0.1:1/DEMO00023", "QUO/v1/TSE/2330", "_INBOX/DEMO00023/abc",
                              "BST/M/DEMO01", "SNP/v1/TSE/2330"})
        Send(*user, topic);
    for (const char* topic : {"REQ/HTS", "_CACHE/demo_lvc", "SUB/M/127.0.0.1:1/DEMO01"})
        ASSERT_EQ(Send(*user, topic), kBusOk);
    ASSERT_TRUE(seen.WaitFor("SUB/M/127.0.0.1:1/DEMO01"));
    {
        // The callback may still be running, so the list is read under its mutex. The block
        // releases it before the later publications, whose delivery may need the same lock.
        std::lock_guard lock(seen.mutex);
        // Comparing the whole list also catches a forbidden topic, a duplicate or a changed order,
        // which a search for the three allowed topics would miss.
        EXPECT_EQ(seen.topics,
                  (std::vector<std::string>{"REQ/HTS", "_CACHE/demo_lvc", "SUB/M/127.0.0.1:1/DEMO01"}));
    }
    // The service user publishes quotes and into a user's inbox.
    auto listener = Open(unused, "DEMO01");
    ASSERT_EQ(listener->Connect(), kBusOk);
    // Subscriptions are confirmed before the service user sends, since the bus does not keep a
    // message for a subscriber that comes later.
    ASSERT_EQ(listener->TopicSubscribe("QUO/v1/TSE/2330", kBusSubscribeWaitForConfirm), kBusOk);
    ASSERT_EQ(listener->TopicSubscribe("_INBOX/DEMO01/x", kBusSubscribeWaitForConfirm), kBusOk);
    ASSERT_EQ(Send(*service, "QUO/v1/TSE/2330"), kBusOk);
    ASSERT_EQ(Send(*service, "_INBOX/DEMO01/x"), kBusOk);
    EXPECT_TRUE(unused.WaitFor("QUO/v1/TSE/2330"));
    EXPECT_TRUE(unused.WaitFor("_INBOX/DEMO01/x"));
}

} // namespace
