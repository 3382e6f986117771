#include "msgbus/BusSession.h"
#include "msgbus/BusTopic.h"

#include "EveryType.h"
#include "NatsServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <regex>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct Received {
    std::string topic;
    std::string payload;
    CBusMsg::Attachment attachment;
    bool reply;
    std::string correlationId;
};

// Collects what a session's callbacks deliver.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Received> messages;
    std::vector<BusEventInfo> events;
    std::vector<std::pair<int64_t, int>> cacheDone;
    std::vector<CBusMsg*> kept; // when keep is set, the callback takes the messages
    bool keep = false;
    std::string keepPrefix; // else it takes those whose payload starts with this
    std::thread::id callbackThread;

    BusSessionCallbacks Callbacks() {
        BusSessionCallbacks callbacks;
        callbacks.rxMsg = &Recorder::OnMsg;
        callbacks.rxMsgUser = this;
        callbacks.event = &Recorder::OnEvent;
        callbacks.eventUser = this;
        return callbacks;
    }
    static int OnMsg(CBusSession*, CBusMsg* msg, void* user) {
        auto* self = static_cast<Recorder*>(user);
        Received r{};
        msg->GetDestination(r.topic);
        const void* data = nullptr;
        size_t length = 0;
        if (msg->GetBinaryAttachmentPtr(data, length) == kBusOk)
            r.payload.assign(static_cast<const char*>(data), length);
        r.attachment = msg->AttachmentKind();
        r.reply = msg->IsReplyMsg();
        msg->GetCorrelationId(r.correlationId);
        std::lock_guard lock(self->mutex);
        self->callbackThread = std::this_thread::get_id();
        const bool take =
            self->keep || (!self->keepPrefix.empty() && r.payload.starts_with(self->keepPrefix));
        self->messages.push_back(r);
        if (take) self->kept.push_back(msg);
        self->changed.notify_all();
        return take ? 1 : 0;
    }
    static void OnEvent(CBusSession*, const BusEventInfo& event, void* user) {
        auto* self = static_cast<Recorder*>(user);
        std::lock_guard lock(self->mutex);
        self->events.push_back(event);
        self->changed.notify_all();
    }
    static void OnCacheDone(CBusSession*, int64_t id, int result, void* user) {
        auto* self = static_cast<Recorder*>(user);
        std::lock_guard lock(self->mutex);
        self->cacheDone.emplace_back(id, result);
        self->changed.notify_all();
    }
    template <typename Pred> bool WaitFor(Pred pred, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return pred(); });
    }
    bool HasEvent(int event) {
        for (const BusEventInfo& e : events)
            if (e.event == event) return true;
        return false;
    }
    size_t Count(const std::string& topic) {
        size_t n = 0;
        for (const Received& r : messages)
            n += r.topic == topic;
        return n;
    }
    ~Recorder() {
        for (CBusMsg* msg : kept)
            CBusMsg::Free(msg);
    }
};

// Users of the test server: each may subscribe only to its own reply subjects and the test topics.
std::vector<NatsServer::User> Users() {
    const std::vector<std::string> common{"T.>", "QUO.>", "BST.>", "MKT.>", "REQ.>", "_CACHE.>"};
    auto user = [&](const std::string& name) {
        NatsServer::User u{name, "pw-" + name, {}, common};
        u.subscribe.push_back("_INBOX." + name + ".>");
        return u;
    };
    return {user("alice"), user("bob")};
}

class BusSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new NatsServer(Users());
        ASSERT_TRUE(s_server->Start()) << "nats-server did not start";
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    std::unique_ptr<CBusSession> Open(Recorder& recorder, const std::string& user,
                                      const std::string& hostPort = {}, const std::string& password = {}) {
        const std::string host = hostPort.empty() ? s_server->HostPort() : hostPort;
        const std::string pw = password.empty() ? "pw-" + user : password;
        const std::string clientName = "HT.test/127.0.0.1:4222/" + user;
        const char* props[] = {"SESSION_HOST",
                               host.c_str(),
                               "SESSION_VPN_NAME",
                               "vpn",
                               "SESSION_USERNAME",
                               user.c_str(),
                               "SESSION_PASSWORD",
                               pw.c_str(),
                               "SESSION_CONNECT_TIMEOUT_MS",
                               "3000",
                               "SESSION_CLIENT_NAME",
                               clientName.c_str(),
                               "SESSION_RECONNECT_RETRIES",
                               "7",
                               "SESSION_REAPPLY_SUBSCRIPTIONS",
                               "1",
                               "SESSION_KEEP_ALIVE_INTERVAL_MS",
                               "30000",
                               "SESSION_KEEP_ALIVE_LIMIT",
                               "3",
                               "SESSION_COMPRESSION_LEVEL",
                               "9",
                               nullptr,
                               nullptr};
        std::unique_ptr<CBusSession> session;
        EXPECT_EQ(CBusSession::Create(props, m_context, recorder.Callbacks(), session), kBusOk);
        return session;
    }

    static BusMsgPtr TextMsg(const std::string& topic, const std::string& text) {
        BusMsgPtr msg(CBusMsg::Alloc());
        EXPECT_EQ(msg->SetDestination(topic), kBusOk);
        msg->SetBinaryAttachmentString(text);
        return msg;
    }

    static NatsServer* s_server;
    CBusContext m_context;
};

NatsServer* BusSessionTest::s_server = nullptr;

TEST_F(BusSessionTest, ConnectsAndReadsBackItsNames) {
    Recorder rec;
    auto session = Open(rec, "alice");
    ASSERT_EQ(session->Connect(), kBusOk);
    std::string name, replyTo;
    EXPECT_EQ(session->GetProperty("SESSION_CLIENT_NAME", name), kBusOk);
    EXPECT_EQ(name, "HT.test/127.0.0.1:4222/alice");
    EXPECT_EQ(session->GetProperty("SESSION_REPLY_TO_DEFAULT_DEST", replyTo), kBusOk);
    EXPECT_TRUE(std::regex_match(replyTo, std::regex("_INBOX/alice/[0-9a-f]{32}"))) << replyTo;
    std::string password;
    EXPECT_NE(session->GetProperty("SESSION_PASSWORD", password), kBusOk);
    EXPECT_TRUE(password.empty());
    EXPECT_TRUE(rec.WaitFor([&] { return rec.HasEvent(kBusEventUpNotice); }));
    // A second session of the same user has its own reply topic.
    Recorder rec2;
    auto other = Open(rec2, "alice");
    ASSERT_EQ(other->Connect(), kBusOk);
    std::string otherReplyTo;
    other->GetProperty("SESSION_REPLY_TO_DEFAULT_DEST", otherReplyTo);
    EXPECT_NE(otherReplyTo, replyTo);
}

TEST_F(BusSessionTest, ConnectFailureReportsEventTwoWithoutThePassword) {
    struct Case {
        const char* name;
        std::string host;
        std::string password;
    };
    NatsServer closed;
    const Case cases[] = {
        {"wrong password", "", "secret-Wrong-9"},
        {"nobody listening", "127.0.0.1:1", "secret-Wrong-9"},
        {"password in the host", "nats://alice:secret-Wrong-9@127.0.0.1:1", "secret-Wrong-9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        auto session = Open(rec, "alice", c.host, c.password);
        EXPECT_EQ(session->Connect(), kBusFail);
        EXPECT_EQ(BusGetLastErrorInfo().errorText.find(c.password), std::string::npos);
        ASSERT_TRUE(rec.WaitFor([&] { return rec.HasEvent(kBusEventConnectFailed); }));
        for (const BusEventInfo& e : rec.events)
            EXPECT_EQ(e.info.find(c.password), std::string::npos);
        EXPECT_EQ(session->TopicSubscribe("T/x", 0), kBusNotReady);
    }
}

TEST_F(BusSessionTest, PublishedTopicArrivesOnceAndExactlyAsPublished) {
    Recorder alice, bob;
    auto sub = Open(alice, "alice");
    auto pub = Open(bob, "bob");
    ASSERT_EQ(sub->Connect(), kBusOk);
    ASSERT_EQ(pub->Connect(), kBusOk);
    const std::string batch = "BST/127.0.0.1:4222/A123456789";
    ASSERT_EQ(sub->TopicSubscribe(batch, kBusSubscribeWaitForConfirm), kBusOk);
    ASSERT_EQ(sub->TopicSubscribe(batch, kBusSubscribeWaitForConfirm), kBusOk); // no second delivery
    ASSERT_EQ(sub->TopicSubscribe("QUO/v2/STK/*/*/2330", kBusSubscribeWaitForConfirm), kBusOk);

    const std::string payload("\x91\xa4"
                              "2330\0\xc1",
                              8);
    const std::string topics[] = {batch, "QUO/v2/STK/x/TSE/2330", "QUO/v2/STK/x/TSE/2331",
                                  "QUO/v2/STK/TSE/2330"};
    for (const std::string& topic : topics) {
        BusMsgPtr msg(CBusMsg::Alloc());
        msg->SetDestination(topic);
        msg->SetBinaryAttachment(payload.data(), payload.size());
        ASSERT_EQ(pub->SendMsg(*msg), kBusOk);
    }
    auto marker = TextMsg(batch, "last");
    ASSERT_EQ(pub->SendMsg(*marker), kBusOk);
    ASSERT_TRUE(alice.WaitFor([&] { return alice.messages.size() >= 3; }));
    std::this_thread::sleep_for(100ms);
    std::lock_guard lock(alice.mutex);
    ASSERT_EQ(alice.messages.size(), 3u);
    EXPECT_EQ(alice.Count(batch), 2u);
    EXPECT_EQ(alice.messages[0].payload, payload);
    EXPECT_EQ(alice.messages[0].attachment, CBusMsg::Attachment::Binary);
    EXPECT_FALSE(alice.messages[0].reply);
    EXPECT_EQ(alice.Count("QUO/v2/STK/x/TSE/2330"), 1u);
    EXPECT_EQ(alice.messages[2].attachment, CBusMsg::Attachment::Text);
    EXPECT_EQ(alice.messages[2].payload, "last");
    EXPECT_NE(alice.callbackThread, std::this_thread::get_id());
}

// A message its callback did not keep is the one the next message arrives in: nothing of the last
// one may show through, and the kept ones stay as they were.
TEST_F(BusSessionTest, EachMessageReadsOnlyItsOwnFields) {
    Recorder rec;
    rec.keepPrefix = "keep";
    auto session = Open(rec, "alice");
    ASSERT_EQ(session->Connect(), kBusOk);
    ASSERT_EQ(session->TopicSubscribe("T/each/>", kBusSubscribeWaitForConfirm), kBusOk);
    auto send = [&](const std::string& topic, const char* text, const char* correlationId) {
        BusMsgPtr msg(CBusMsg::Alloc());
        msg->SetDestination(topic);
        if (text) msg->SetBinaryAttachment(text, std::strlen(text));
        if (correlationId) msg->SetCorrelationId(correlationId);
        return session->SendMsg(*msg);
    };
    const std::string longTopic = "T/each/" + std::string(40, 'L');
    ASSERT_EQ(send(longTopic, "keep-1", "c1"), kBusOk);
    ASSERT_EQ(send("T/each/2", "drop-2", "c2"), kBusOk);
    ASSERT_EQ(send("T/each/3", "drop-3", nullptr), kBusOk);
    ASSERT_EQ(send("T/each/4", nullptr, nullptr), kBusOk);
    ASSERT_EQ(send("T/each/5", "keep-5", nullptr), kBusOk);
    ASSERT_EQ(send("T/each/6", "drop-6", "c6"), kBusOk);
    ASSERT_TRUE(rec.WaitFor([&] { return rec.messages.size() == 6; }));

    std::lock_guard lock(rec.mutex);
    const Received& third = rec.messages[2];
    EXPECT_EQ(third.topic, "T/each/3");
    EXPECT_EQ(third.payload, "drop-3");
    EXPECT_EQ(third.correlationId, "");
    EXPECT_EQ(third.attachment, CBusMsg::Attachment::Binary);
    const Received& fourth = rec.messages[3];
    EXPECT_EQ(fourth.topic, "T/each/4");
    EXPECT_EQ(fourth.payload, "");
    EXPECT_EQ(fourth.attachment, CBusMsg::Attachment::None);
    EXPECT_EQ(rec.messages[5].correlationId, "c6");

    ASSERT_EQ(rec.kept.size(), 2u);
    std::string topic, correlationId;
    const void* data = nullptr;
    size_t length = 0;
    rec.kept[0]->GetDestination(topic);
    rec.kept[0]->GetBinaryAttachmentPtr(data, length);
    EXPECT_EQ(topic, longTopic);
    EXPECT_EQ(std::string_view(static_cast<const char*>(data), length), "keep-1");
    EXPECT_EQ(rec.kept[0]->GetCorrelationId(correlationId), kBusOk);
    EXPECT_EQ(correlationId, "c1");
    rec.kept[1]->GetDestination(topic);
    rec.kept[1]->GetBinaryAttachmentPtr(data, length);
    EXPECT_EQ(topic, "T/each/5");
    EXPECT_EQ(std::string_view(static_cast<const char*>(data), length), "keep-5");
    EXPECT_EQ(rec.kept[1]->GetCorrelationId(correlationId), kBusNotFound);
}

TEST_F(BusSessionTest, OverlappingSubscriptionsDeliverEachMessageOnce) {
    Recorder rec;
    auto session = Open(rec, "alice");
    ASSERT_EQ(session->Connect(), kBusOk);
    for (const char* topic : {"T/dup/1", "T/dup/*", "T/>"})
        ASSERT_EQ(session->TopicSubscribe(topic, kBusSubscribeWaitForConfirm), kBusOk);
    // The same message twice is two messages; only the copies from overlapping subscriptions go.
    for (const char* topic : {"T/dup/1", "T/dup/1", "T/dup/2", "T/other"})
        ASSERT_EQ(session->SendMsg(*TextMsg(topic, "same")), kBusOk);
    ASSERT_EQ(session->SendMsg(*TextMsg("T/end", "end")), kBusOk);
    ASSERT_TRUE(rec.WaitFor([&] { return rec.Count("T/end") == 1; }));
    std::this_thread::sleep_for(50ms);
    std::lock_guard lock(rec.mutex);
    EXPECT_EQ(rec.Count("T/dup/1"), 2u);
    EXPECT_EQ(rec.Count("T/dup/2"), 1u);
    EXPECT_EQ(rec.Count("T/other"), 1u);
    EXPECT_EQ(rec.messages.size(), 5u);
}

TEST_F(BusSessionTest, UnsubscribedTopicStopsDelivering) {
    Recorder rec;
    auto session = Open(rec, "alice");
    ASSERT_EQ(session->Connect(), kBusOk);
    ASSERT_EQ(session->TopicSubscribe("T/a", kBusSubscribeWaitForConfirm), kBusOk);
    ASSERT_EQ(session->TopicSubscribe("T/b", kBusSubscribeWaitForConfirm), kBusOk);
    ASSERT_EQ(session->TopicUnsubscribe("T/a"), kBusOk);
    EXPECT_EQ(session->TopicUnsubscribe("T/a"), kBusNotFound);
    ASSERT_EQ(session->SendMsg(*TextMsg("T/a", "1")), kBusOk);
    ASSERT_EQ(session->SendMsg(*TextMsg("T/b", "2")), kBusOk);
    ASSERT_TRUE(rec.WaitFor([&] { return rec.messages.size() == 1; }));
    std::this_thread::sleep_for(50ms);
    std::lock_guard lock(rec.mutex);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].topic, "T/b");
}

TEST_F(BusSessionTest, RefusesTopicsItCannotCarry) {
    Recorder rec;
    auto session = Open(rec, "alice");
    ASSERT_EQ(session->Connect(), kBusOk);
    EXPECT_EQ(session->TopicSubscribe(std::string(251, 'a'), 0), kBusFail);
    EXPECT_EQ(BusGetLastErrorInfo().subCode, BusSubCode::TopicTooLarge);
    BusMsgPtr msg(CBusMsg::Alloc());
    EXPECT_EQ(msg->SetDestination(std::string(251, 'a')), kBusFail);
    EXPECT_EQ(session->SendMsg(*msg), kBusFail); // no destination
    msg->SetDestination("QUO/*/x");
    EXPECT_EQ(session->SendMsg(*msg), kBusFail);
    EXPECT_EQ(BusGetLastErrorInfo().subCode, BusSubCode::InvalidTopic);
}

// Answers every request on "REQ/HTS" with "re:" and the request's text.
int Answer(CBusSession* session, CBusMsg* msg, void*) {
    std::string_view text;
    msg->GetBinaryAttachmentString(text);
    BusMsgPtr reply(CBusMsg::Alloc());
    reply->SetBinaryAttachmentString("re:" + std::string(text));
    session->SendReply(*msg, *reply);
    return 0;
}

TEST_F(BusSessionTest, RequestWaitsForItsReplyOrGivesUp) {
    Recorder alice, service;
    auto client = Open(alice, "alice");
    auto server = Open(service, "bob");
    BusSessionCallbacks callbacks;
    callbacks.rxMsg = Answer;
    std::unique_ptr<CBusSession> answering;
    const std::string host = s_server->HostPort();
    const char* props[] = {
        "SESSION_HOST", host.c_str(), "SESSION_USERNAME", "bob", "SESSION_PASSWORD", "pw-bob",
        nullptr,        nullptr};
    ASSERT_EQ(CBusSession::Create(props, m_context, callbacks, answering), kBusOk);
    ASSERT_EQ(client->Connect(), kBusOk);
    ASSERT_EQ(answering->Connect(), kBusOk);
    ASSERT_EQ(answering->TopicSubscribe("REQ/HTS", kBusSubscribeWaitForConfirm), kBusOk);

    auto request = TextMsg("REQ/HTS", "ping");
    request->SetCorrelationId("00000001ABCDEF010001");
    CBusMsg* reply = nullptr;
    ASSERT_EQ(client->SendRequest(*request, &reply, 250), kBusOk);
    ASSERT_NE(reply, nullptr);
    BusMsgPtr owned(reply);
    std::string_view text;
    EXPECT_EQ(reply->GetBinaryAttachmentString(text), kBusOk);
    EXPECT_EQ(text, "re:ping");
    EXPECT_TRUE(reply->IsReplyMsg());
    std::string id;
    EXPECT_EQ(reply->GetCorrelationId(id), kBusOk);
    EXPECT_EQ(id, "00000001ABCDEF010001");

    // Unanswered: a non-zero result after about the wait, and the reply left as it was.
    auto lost = TextMsg("REQ/NOBODY", "ping");
    CBusMsg* untouched = nullptr;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client->SendRequest(*lost, &untouched, 250), kBusIncomplete);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 240ms);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(BusGetLastErrorInfo().subCode, BusSubCode::Timeout);

    // Without a wait the reply comes to the message callback as a reply message.
    ASSERT_EQ(client->SendRequest(*request, nullptr, 0), kBusOk);
    ASSERT_TRUE(alice.WaitFor([&] { return !alice.messages.empty(); }));
    std::lock_guard lock(alice.mutex);
    EXPECT_TRUE(alice.messages[0].reply);
    EXPECT_EQ(alice.messages[0].payload, "re:ping");
    EXPECT_EQ(alice.messages[0].correlationId, "00000001ABCDEF010001");
    std::string replyTo;
    client->GetProperty("SESSION_REPLY_TO_DEFAULT_DEST", replyTo);
    EXPECT_EQ(alice.messages[0].topic, replyTo);
}

TEST_F(BusSessionTest, TypedMapKeepsEveryTypeOverTheBus) {
    Recorder rec;
    rec.keep = true;
    auto session = Open(rec, "alice");
    ASSERT_EQ(session->Connect(), kBusOk);
    ASSERT_EQ(session->TopicSubscribe("MKT/x/L/TFE/TXFA5", kBusSubscribeWaitForConfirm), kBusOk);
    char buffer[512];
    CBusContainer map;
    BuildEveryType(buffer, sizeof buffer, map);
    BusMsgPtr msg(CBusMsg::Alloc());
    msg->SetDestination("MKT/x/L/TFE/TXFA5");
    ASSERT_EQ(msg->SetBinaryAttachmentContainer(map), kBusOk);
    ASSERT_EQ(session->SendMsg(*msg), kBusOk);
    ASSERT_TRUE(rec.WaitFor([&] { return !rec.kept.empty(); }));
    // The message was kept by the callback, so it stays readable after it returned.
    CBusMsg* received = rec.kept[0];
    EXPECT_EQ(received->AttachmentKind(), CBusMsg::Attachment::Map);
    CBusContainer got;
    ASSERT_EQ(received->GetBinaryAttachmentMap(got), kBusOk);
    ExpectEveryType(got);
    std::string_view text;
    EXPECT_EQ(received->GetBinaryAttachmentString(text), kBusNotFound);
}

TEST_F(BusSessionTest, CacheRequestDeliversAnswersAsOrdinaryMessages) {
    Recorder alice, service;
    auto client = Open(alice, "alice");
    auto cacheService = Open(service, "bob");
    ASSERT_EQ(client->Connect(), kBusOk);
    ASSERT_EQ(cacheService->Connect(), kBusOk);
    ASSERT_EQ(cacheService->TopicSubscribe("_CACHE/quotes", kBusSubscribeWaitForConfirm), kBusOk);
    std::atomic<bool> serving{true};
    // The service answers from a thread of its own, as the demo broker would.
    service.keep = true;
    std::thread answerer([&] {
        size_t handled = 0;
        while (serving) {
            if (!service.WaitFor([&] { return service.kept.size() > handled || !serving; }, 100ms)) continue;
            std::unique_lock lock(service.mutex);
            while (handled < service.kept.size()) {
                CBusMsg* request = service.kept[handled++];
                lock.unlock();
                auto answer = TextMsg(request->CacheTopic(), "snapshot of " + request->CacheTopic());
                cacheService->SendCacheAnswer(*request, answer.get());
                cacheService->SendCacheAnswer(*request, nullptr);
                lock.lock();
            }
        }
    });

    std::unique_ptr<CBusCacheSession> cache, silent;
    const char* props[] = {"CACHESESSION_CACHE_NAME",
                           "quotes",
                           "CACHESESSION_MAX_MSGS",
                           "1",
                           "CACHESESSION_MAX_AGE",
                           "0",
                           nullptr,
                           nullptr};
    ASSERT_EQ(client->CreateCacheSession(props, cache), kBusOk);
    ASSERT_EQ(cache->SendCacheRequest("SNP/v1/TSE/2330", 1, Recorder::OnCacheDone, &alice, 25, 16), kBusOk);
    ASSERT_TRUE(alice.WaitFor([&] { return !alice.cacheDone.empty(); }));
    {
        std::lock_guard lock(alice.mutex);
        ASSERT_EQ(alice.messages.size(), 1u);
        EXPECT_EQ(alice.messages[0].topic, "SNP/v1/TSE/2330");
        EXPECT_EQ(alice.messages[0].payload, "snapshot of SNP/v1/TSE/2330");
        EXPECT_FALSE(alice.messages[0].reply);
        EXPECT_EQ(alice.cacheDone[0], std::make_pair(int64_t{1}, kBusOk));
    }
    // Waiting without the no-wait flag.
    EXPECT_EQ(cache->SendCacheRequest("SNA/v1/STK/2330", 2, nullptr, nullptr, 0, 0), kBusOk);
    EXPECT_TRUE(alice.WaitFor([&] { return alice.Count("SNA/v1/STK/2330") == 1; }));

    // A cache nobody serves: the request ends unanswered after its time-out.
    const char* silentProps[] = {
        "CACHESESSION_CACHE_NAME", "nobody", "CACHESESSION_REQUESTREPLY_TIMEOUT_MS", "200", nullptr, nullptr};
    ASSERT_EQ(client->CreateCacheSession(silentProps, silent), kBusOk);
    ASSERT_EQ(silent->SendCacheRequest("SNP/v1/TSE/1101", 3, Recorder::OnCacheDone, &alice, 25, 16), kBusOk);
    EXPECT_TRUE(alice.WaitFor([&] { return alice.cacheDone.size() == 2; }));
    EXPECT_EQ(alice.cacheDone.back(), std::make_pair(int64_t{3}, kBusIncomplete));
    EXPECT_EQ(silent->SendCacheRequest("SNP/v1/TSE/1101", 4, nullptr, nullptr, 0, 0), kBusIncomplete);

    const char* badProps[] = {"CACHESESSION_CACHE_NAME", "q", "10000", "3000", nullptr, nullptr};
    std::unique_ptr<CBusCacheSession> bad;
    EXPECT_EQ(client->CreateCacheSession(badProps, bad), kBusFail);
    EXPECT_EQ(BusGetLastErrorInfo().subCode, BusSubCode::UnknownProperty);

    serving = false;
    answerer.join();
}

TEST_F(BusSessionTest, ReplySubjectsArePrivateToTheirUser) {
    Recorder alice, bob;
    auto victim = Open(alice, "alice");
    auto spy = Open(bob, "bob");
    ASSERT_EQ(victim->Connect(), kBusOk);
    ASSERT_EQ(spy->Connect(), kBusOk);
    std::string replyTo;
    victim->GetProperty("SESSION_REPLY_TO_DEFAULT_DEST", replyTo);
    EXPECT_EQ(spy->TopicSubscribe(replyTo, kBusSubscribeWaitForConfirm), kBusFail);
    EXPECT_EQ(BusGetLastErrorInfo().subCode, BusSubCode::PermissionDenied);
    ASSERT_TRUE(bob.WaitFor([&] { return bob.HasEvent(kBusEventSubscriptionError); }));
    EXPECT_NE(bob.events.back().info.find("Permissions Violation"), std::string::npos);
    // What is sent to alice's reply topic reaches alice only.
    ASSERT_EQ(spy->SendMsg(*TextMsg(replyTo, "for alice")), kBusOk);
    ASSERT_TRUE(alice.WaitFor([&] { return alice.Count(replyTo) == 1; }));
    std::this_thread::sleep_for(50ms);
    std::lock_guard lock(bob.mutex);
    EXPECT_TRUE(bob.messages.empty());
}

TEST_F(BusSessionTest, ReconnectsAfterServerRestartAndDeliversAgain) {
    NatsServer own(Users());
    ASSERT_TRUE(own.Start());
    const int port = own.Port();
    Recorder rec;
    auto session = Open(rec, "alice", own.HostPort());
    ASSERT_EQ(session->Connect(), kBusOk);
    ASSERT_EQ(session->TopicSubscribe("QUO/v2/STK/*/*/2330", kBusSubscribeWaitForConfirm), kBusOk);
    own.Stop();
    ASSERT_TRUE(rec.WaitFor([&] { return rec.HasEvent(kBusEventReconnecting); }));
    ASSERT_TRUE(own.Start(port));
    ASSERT_TRUE(rec.WaitFor([&] { return rec.HasEvent(kBusEventReconnected); }, 15s));
    EXPECT_FALSE(rec.HasEvent(kBusEventDownError));
    ASSERT_EQ(session->SendMsg(*TextMsg("QUO/v2/STK/x/TSE/2330", "after")), kBusOk);
    ASSERT_TRUE(rec.WaitFor([&] { return rec.Count("QUO/v2/STK/x/TSE/2330") == 1; }));
}

TEST_F(BusSessionTest, DestroyWaitsForTheRunningCallbackAndStopsDelivery) {
    struct Slow {
        std::atomic<int> started{0};
        std::atomic<int> finished{0};
        std::atomic<bool> destroyed{false};
        std::atomic<int> afterDestroy{0};
    } slow;
    BusSessionCallbacks callbacks;
    callbacks.rxMsgUser = &slow;
    callbacks.rxMsg = [](CBusSession*, CBusMsg*, void* user) {
        auto* s = static_cast<Slow*>(user);
        if (s->destroyed) ++s->afterDestroy;
        ++s->started;
        std::this_thread::sleep_for(200ms);
        ++s->finished;
        return 0;
    };
    const std::string host = s_server->HostPort();
    const char* props[] = {
        "SESSION_HOST", host.c_str(), "SESSION_USERNAME", "alice", "SESSION_PASSWORD", "pw-alice",
        nullptr,        nullptr};
    std::unique_ptr<CBusSession> session;
    ASSERT_EQ(CBusSession::Create(props, m_context, callbacks, session), kBusOk);
    ASSERT_EQ(session->Connect(), kBusOk);
    ASSERT_EQ(session->TopicSubscribe("T/slow", kBusSubscribeWaitForConfirm), kBusOk);
    for (int k = 0; k < 5; ++k)
        ASSERT_EQ(session->SendMsg(*TextMsg("T/slow", "x")), kBusOk);
    while (slow.started == 0)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(session->Destroy(), kBusOk);
    slow.destroyed = true;
    EXPECT_EQ(slow.finished.load(), slow.started.load());
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(slow.afterDestroy.load(), 0);
    EXPECT_LT(slow.started.load(), 5);
    EXPECT_EQ(session->SendMsg(*TextMsg("T/slow", "x")), kBusNotReady);
    EXPECT_EQ(session->Destroy(), kBusOk);
}

TEST_F(BusSessionTest, SessionCanBeDestroyedFromItsOwnCallback) {
    struct State {
        std::atomic<int> calls{0};
        std::atomic<bool> done{false};
    } state;
    BusSessionCallbacks callbacks;
    callbacks.rxMsgUser = &state;
    callbacks.rxMsg = [](CBusSession* session, CBusMsg*, void* user) {
        auto* s = static_cast<State*>(user);
        ++s->calls;
        session->Destroy();
        s->done = true;
        return 0;
    };
    const std::string host = s_server->HostPort();
    const char* props[] = {
        "SESSION_HOST", host.c_str(), "SESSION_USERNAME", "alice", "SESSION_PASSWORD", "pw-alice",
        nullptr,        nullptr};
    std::unique_ptr<CBusSession> session;
    ASSERT_EQ(CBusSession::Create(props, m_context, callbacks, session), kBusOk);
    ASSERT_EQ(session->Connect(), kBusOk);
    ASSERT_EQ(session->TopicSubscribe("T/self", kBusSubscribeWaitForConfirm), kBusOk);
    ASSERT_EQ(session->SendMsg(*TextMsg("T/self", "1")), kBusOk);
    ASSERT_EQ(session->SendMsg(*TextMsg("T/self", "2")), kBusOk);
    for (int k = 0; k < 500 && !state.done; ++k)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(state.done);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(state.calls.load(), 1);
}

TEST_F(BusSessionTest, RefusesUnknownProperties) {
    Recorder rec;
    const char* props[] = {"SESSION_HOST", "127.0.0.1:1", "SESSION_BOGUS", "1", nullptr, nullptr};
    std::unique_ptr<CBusSession> session;
    EXPECT_EQ(CBusSession::Create(props, m_context, rec.Callbacks(), session), kBusFail);
    EXPECT_EQ(BusGetLastErrorInfo().subCode, BusSubCode::UnknownProperty);
    const char* badNumber[] = {"SESSION_HOST", "127.0.0.1:1", "SESSION_RECONNECT_RETRIES",
                               "seven",        nullptr,       nullptr};
    EXPECT_EQ(CBusSession::Create(badNumber, m_context, rec.Callbacks(), session), kBusFail);
    EXPECT_EQ(session, nullptr);
}

} // namespace
