// The bus services as clients meet them: nats-server, DemoBus and the broker running together,
// demo users asking over the bus with the message layer the communications process uses.

#include "DemoSystemFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// How long an answer may take: a request the services work through (a statement over every
// trade) can take many seconds under the sanitizers on a busy machine. Only a failing case waits
// it out.
constexpr auto kAnswerBound = 120s;

struct Received {
    std::string topic;
    std::string correlationId;
    std::string text; // a text attachment
    std::string trCode, rep, func;
    bool reply = false;
};

// What reaches a session's message callback.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Received> messages;

    static int OnMsg(CBusSession*, CBusMsg* msg, void* user) {
        auto* self = static_cast<Recorder*>(user);
        Received got;
        msg->GetDestination(got.topic);
        msg->GetCorrelationId(got.correlationId);
        got.reply = msg->IsReplyMsg();
        std::string_view text;
        if (msg->GetBinaryAttachmentString(text) == kBusOk) got.text = text;
        CBusContainer map;
        std::string_view value;
        if (msg->GetBinaryAttachmentMap(map) == kBusOk) {
            if (map.GetStringPtr("TrCode", value) == kBusOk) got.trCode = value;
            if (map.GetStringPtr("REP", value) == kBusOk) got.rep = value;
            if (map.GetStringPtr("FUNC", value) == kBusOk) got.func = value;
        }
        std::lock_guard lock(self->mutex);
        self->messages.push_back(std::move(got));
        self->changed.notify_all();
        return 0;
    }
    // A cache request's end: it comes after the request's answers, on the same thread.
    std::vector<std::pair<int64_t, int>> ended;
    static void OnCacheDone(CBusSession*, int64_t id, int result, void* user) {
        auto* self = static_cast<Recorder*>(user);
        std::lock_guard lock(self->mutex);
        self->ended.emplace_back(id, result);
        self->changed.notify_all();
    }
    // The messages answered to a cache request, once it has ended; a message with the topic
    // "no end" when the request could not be sent or did not end.
    std::vector<Received> CacheAnswers(CBusCacheSession& cache, const std::string& topic, int64_t id) {
        {
            std::lock_guard lock(mutex);
            messages.clear();
        }
        const bool sent =
            cache.SendCacheRequest(topic, id, OnCacheDone, this, kBusCacheRequestNoWait, 0) == kBusOk;
        std::unique_lock lock(mutex);
        const bool ended = sent && changed.wait_for(lock, kAnswerBound, [&] {
            return std::find(this->ended.begin(), this->ended.end(), std::make_pair(id, kBusOk)) !=
                   this->ended.end();
        });
        if (ended) return messages;
        Received failed;
        failed.topic = "no end";
        return {failed};
    }
    BusSessionCallbacks Callbacks() {
        BusSessionCallbacks callbacks;
        callbacks.rxMsg = OnMsg;
        callbacks.rxMsgUser = this;
        return callbacks;
    }
    // The replies with that correlation id, once count of them have come (fewer past the bound).
    std::vector<Received> RepliesTo(const std::string& id, size_t count) {
        std::unique_lock lock(mutex);
        std::vector<Received> found;
        changed.wait_for(lock, kAnswerBound, [&] {
            found.clear();
            for (const Received& got : messages)
                if (got.reply && got.correlationId == id) found.push_back(got);
            return found.size() >= count;
        });
        return found;
    }
};

// One JSON request as the communications process builds it: the map of three streams, one
// string each per function.
BusMsgPtr JsonRequest(const std::string& correlationId, const std::vector<std::string>& queues,
                      const std::vector<std::string>& texts) {
    std::vector<char> mapBuffer(8000), toBuffer(1000), jsonBuffer(8000), redisBuffer(100);
    CBusContainer map, to, json, redis;
    CBusContainer::CreateMap(map, mapBuffer.data(), mapBuffer.size());
    CBusContainer::CreateStream(to, toBuffer.data(), toBuffer.size());
    CBusContainer::CreateStream(json, jsonBuffer.data(), jsonBuffer.size());
    CBusContainer::CreateStream(redis, redisBuffer.data(), redisBuffer.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        to.AddString(nullptr, queues[i]);
        json.AddString(nullptr, texts[i]);
        redis.AddString(nullptr, "TSE");
    }
    map.AddContainer("reqTo", to);
    map.AddContainer("reqJson", json);
    map.AddContainer("reqRedis", redis);
    map.CloseMapStream();
    BusMsgPtr msg(CBusMsg::Alloc());
    msg->SetDestination("REQ/HTS");
    msg->SetCorrelationId(correlationId);
    msg->SetBinaryAttachmentContainer(map);
    return msg;
}

QJsonObject Parsed(const std::string& rep) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(rep)).object();
}

// One demo system for the suite: the services keep no state that one test could leave for another
// (each test uses its own codes, correlation ids and topics).
class BusServicesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_demo = new CDemoSystemFixture;
        s_started = s_demo->Start();
    }
    static void TearDownTestSuite() {
        delete s_demo;
        s_demo = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_started) << s_demo->Output(); }

    std::unique_ptr<CBusSession> Open(const std::string& user, Recorder& recorder) {
        auto session = s_demo->OpenSession(m_context, user, recorder.Callbacks());
        EXPECT_TRUE(session) << s_demo->Output();
        return session;
    }

    static inline CDemoSystemFixture* s_demo = nullptr;
    static inline bool s_started = false;
    CBusContext m_context;
};

TEST_F(BusServicesTest, CodeListsAnswerWithinTheRequestWait) {
    Recorder recorder;
    auto user = Open("DEMO01", recorder);
    ASSERT_TRUE(user);
    auto ask = [&](const std::string& text) {
        BusMsgPtr request(CBusMsg::Alloc());
        request->SetDestination("SUB/M/" + s_demo->Bus().HostPort() + "/DEMO01");
        request->SetBinaryAttachmentString(text);
        CBusMsg* reply = nullptr;
        // The client waits 250 ms for the answer.
        if (user->SendRequest(*request, &reply, 250) != kBusOk) return std::string("no answer");
        std::string_view answer;
        reply->GetBinaryAttachmentString(answer);
        std::string result(answer);
        CBusMsg::Free(reply);
        return result;
    };
    EXPECT_EQ(ask("+2330+2454"), "OK");
    EXPECT_EQ(ask("2330"), "ERR");
    EXPECT_EQ(ask("-2454"), "OK");
}

TEST_F(BusServicesTest, JsonRequestGetsOneReplyPerFunctionWithItsCorrelationId) {
    Recorder recorder;
    auto user = Open("DEMO01", recorder);
    ASSERT_TRUE(user);
    std::string replyTo;
    user->GetProperty("SESSION_REPLY_TO_DEFAULT_DEST", replyTo);
    // TR 122104: the reference prices, then the day's bars of 2330.
    const std::string id = "FFFFFFFF0001E2404D2A";
    const std::string head = "\"from\":\"" + replyTo + "\" ,\"correlationid\":\"" + id + "\" ,";
    const std::string mstr =
        "{ \"func\":\"fetchmstr\" ," + head +
        "\"nest\":\"jobdone_mstr\" ,\"query\":\"2330\" ,\"code\":\"2330\" ,\"codetype\":\"\"  }";
    const std::string ohlc =
        "{ \"func\":\"fetchohlc\" ," + head +
        "\"nest\":\"jobdone\" ,\"query\":\"2330:M:1:20181001:1:ONLYDAY\" ,\"code\":\"2330\" ,"
        "\"datacnt\":\"-1\"  }";
    ASSERT_EQ(user->SendRequest(*JsonRequest(id, {"backlog_mstr", "backlog"}, {mstr, ohlc}), nullptr, 0),
              kBusOk);
    const std::vector<Received> replies = recorder.RepliesTo(id, 2);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].func, "fetchmstr");
    EXPECT_EQ(replies[0].trCode, "jobdone_mstr");
    EXPECT_DOUBLE_EQ(Parsed(replies[0].rep)["result"].toObject()["Reference"].toDouble(), 1450);
    EXPECT_EQ(replies[1].func, "fetchohlc");
    EXPECT_EQ(replies[1].trCode, "jobdone");
    const QJsonObject bars = Parsed(replies[1].rep);
    EXPECT_EQ(bars["errCode"].toInt(-1), 0);
    EXPECT_TRUE(bars["data"].isArray());

    // A text that does not parse is answered with 400, under the function its queue serves.
    ASSERT_EQ(user->SendRequest(*JsonRequest("bad", {"backlog_sise"}, {"{ \"func\": "}), nullptr, 0), kBusOk);
    const std::vector<Received> refused = recorder.RepliesTo("bad", 1);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].func, "fetchsise");
    EXPECT_EQ(Parsed(refused[0].rep)["errcode"].toInt(), 400);
}

// The statement goes to whoever the bus says sent the request: a user naming another user's
// account gets no rows, the owner gets the account's trades.
TEST_F(BusServicesTest, StatementFollowsTheSenderNotTheBody) {
    Recorder recorder;
    auto owner = Open("DEMO01", recorder);
    auto other = Open("DEMO00023", recorder);
    ASSERT_TRUE(owner && other);
    const std::string bill =
        "{ \"func\":\"fetchbill\" ,\"nest\":\"jobdone_bill\" ,\"account\":\"9A95   0012345 \" ,"
        "\"query\":{\"IP\":\"127.0.0.1\" ,\"RedisMarket\":\"TSE\" ,"
        "\"StartDate_In\":\"20000101\" ,\"EndDate_In\":\"20991231\"  } }";
    ASSERT_EQ(other->SendRequest(*JsonRequest("other", {"backlog_bill"}, {bill}), nullptr, 0), kBusOk);
    ASSERT_EQ(owner->SendRequest(*JsonRequest("owner", {"backlog_bill"}, {bill}), nullptr, 0), kBusOk);
    const std::vector<Received> refused = recorder.RepliesTo("other", 1);
    const std::vector<Received> answered = recorder.RepliesTo("owner", 1);
    ASSERT_EQ(refused.size(), 1u);
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_TRUE(Parsed(refused[0].rep)["result"].toArray().isEmpty()) << refused[0].rep;
    EXPECT_FALSE(Parsed(answered[0].rep)["result"].toArray().isEmpty()) << answered[0].rep;
}

TEST_F(BusServicesTest, CacheAnswersTheLastPublishedValue) {
    Recorder quiet, recorder;
    auto service = Open("demobus", quiet);
    auto user = Open("DEMO01", recorder);
    ASSERT_TRUE(service && user);
    // A market of its own: the demo market's snapshots go to the cache too.
    for (const char* text : {"first", "second"}) {
        BusMsgPtr msg(CBusMsg::Alloc());
        msg->SetDestination("SNP/x/TST/0000");
        msg->SetBinaryAttachmentString(text);
        ASSERT_EQ(service->SendMsg(*msg), kBusOk);
    }
    const char* props[] = {"CACHESESSION_CACHE_NAME",
                           "demo_lvc",
                           "CACHESESSION_REQUESTREPLY_TIMEOUT_MS",
                           "5000",
                           nullptr,
                           nullptr};
    std::unique_ptr<CBusCacheSession> cache;
    ASSERT_EQ(user->CreateCacheSession(props, cache), kBusOk);
    // The values reach DemoBus on the service user's connection, the request on the user's:
    // ask until the second value has been stored (the first may answer before that).
    std::string answer;
    for (int attempt = 0; attempt < 100 && answer != "second"; ++attempt) {
        const std::vector<Received> answers = recorder.CacheAnswers(*cache, "SNP/x/TST/0000", attempt);
        ASSERT_LE(answers.size(), 1u);
        if (answers.empty()) {
            std::this_thread::sleep_for(20ms);
            continue;
        }
        EXPECT_EQ(answers[0].topic, "SNP/x/TST/0000");
        answer = answers[0].text;
        ASSERT_TRUE(answer == "first" || answer == "second") << answer;
    }
    EXPECT_EQ(answer, "second");
    // A topic nobody published: the request ends without an answer.
    EXPECT_TRUE(recorder.CacheAnswers(*cache, "SNP/x/TST/0001", 1000).empty());
}

TEST(DemoSystemTest, StopsCleanlyInReverseOrder) {
    CDemoSystemFixture demo;
    ASSERT_TRUE(demo.Start()) << demo.Output();
    demo.Stop();
    EXPECT_EQ(demo.ServiceExitCode(), 0);
    EXPECT_FALSE(demo.Bus().Running());
}

// Tests run side by side: another test's broker may hold the port --init found free for the bus.
TEST(DemoSystemTest, BusTakesAnotherPortWhenItsOwnIsHeldAndKeepsItForARestart) {
    CDemoSystemFixture demo;
    const std::string state = demo.Broker().State();
    const int chosen = std::stoi(CProfile::GetString(state + "/ports.ini", "Ports", "bus"));
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(chosen));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);

    ASSERT_TRUE(demo.Start()) << demo.Output();
    const int port = demo.Bus().Port();
    EXPECT_NE(port, chosen);
    demo.Bus().Stop();
    ASSERT_TRUE(demo.Bus().StartConfig(state + "/nats-server.conf", state + "/nats-server.log"));
    EXPECT_EQ(demo.Bus().Port(), port);
    ::close(holder);
}

} // namespace
