/*
 * Connects a session to NATS and moves messages, requests and cache requests through it. Create
 * checks the properties and attaches the session to the hub; Connect opens the connection and
 * subscribes the private reply subject; after that topics can be subscribed and messages sent.
 * NATS's threads enter through OnNatsMsg and the connection callbacks, which work on
 * BusSessionShared and post to the hub, so user callbacks run on the context thread. Waiting calls
 * register a token, publish with a reply subject ending in it and sleep until OnInboxToken finds
 * it. Destroy undoes all this in a fixed order.
 */
#include "BusError.h"
#include "BusInternal.h"
#include "BusSessionImpl.h"
#include "msgbus/BusTopic.h"

#include <charconv>
#include <cstring>
#include <random>
#include <unistd.h>

namespace {

// Starts at 1 because 0 means no session, both in BusHub's m_running and in OnInboxToken's test
// for something to post.
std::atomic<uint64_t> g_nextSessionId{1};

// Room for a burst of quotes while the context thread is busy; beyond it NATS drops and reports
// a slow consumer.
constexpr int kPendingMsgs = 1 << 20;
// Whichever limit is reached first applies: 1 << 30 bytes over 1 << 20 messages is an average of
// 1024 bytes each.
constexpr int kPendingBytes = 1 << 30;

// A NATS closure: keeps the session's shared state alive until NATS's last call through it.
struct BusSubTag {
    // Topic is a user's subscription, Inbox the bare reply subject for replies that go to the
    // message callback, InboxToken the subjects one level below it, whose last level is the token
    // of a pending call.
    enum Kind { Topic, Inbox, InboxToken };
    std::shared_ptr<BusSessionShared> shared;
    Kind kind;
};

// Shared by the four connection callbacks. OnNatsClosed deletes it, or Connect when no connection
// came about.
struct BusConnTag {
    std::shared_ptr<BusSessionShared> shared;
};

// Accepts a whole number and nothing else: "12x" stops before the end, while an empty text and one
// too large for int give an error code. value may be changed even when false is returned.
bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

std::string RandomHex128() {
    std::random_device rd;
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (int k = 0; k < 4; ++k) {
        const uint32_t word = rd();
        for (int n = 0; n < 8; ++n)
            out += kHex[(word >> (4 * n)) & 15];
    }
    return out;
}

std::string HostUrl(const std::string& host) {
    // Each server of a list gets the scheme it lacks.
    std::string url;
    size_t start = 0;
    while (start <= host.size()) {
        size_t comma = host.find(',', start);
        if (comma == std::string::npos) comma = host.size();
        std::string one = host.substr(start, comma - start);
        if (!one.empty()) {
            if (!url.empty()) url += ',';
            url += one.find("://") == std::string::npos ? "nats://" + one : one;
        }
        start = comma + 1;
    }
    return url;
}

// The servers of a URL list without any "user:password@" part, for error texts.
std::string UrlForLog(const std::string& url) {
    std::string out;
    size_t start = 0;
    while (start <= url.size()) {
        size_t comma = url.find(',', start);
        if (comma == std::string::npos) comma = url.size();
        std::string one = url.substr(start, comma - start);
        const size_t scheme = one.find("://");
        const size_t from = scheme == std::string::npos ? 0 : scheme + 3;
        const size_t at = one.rfind('@');
        if (at != std::string::npos && at >= from) one.erase(from, at + 1 - from);
        out += (out.empty() ? "" : ",") + one;
        start = comma + 1;
    }
    return out;
}

int NatsFailure(int result, natsStatus status, BusSubCode subCode, const std::string& what) {
    // The status text and NATS's last error name no credentials.
    return BusError(result, subCode, what + ": " + natsStatus_GetText(status), static_cast<int>(status));
}

// The server's immediate answer to a request without a subscriber: no data, status 503.
bool IsNoResponders(natsMsg* nm) {
    const char* status = nullptr;
    return natsMsg_GetDataLength(nm) == 0 && natsMsgHeader_Get(nm, "Status", &status) == NATS_OK &&
           std::strncmp(status, "503", 3) == 0;
}

// Runs on NATS's delivery thread and owns nm: each path destroys it or hands it on. It must stay
// short, as all sessions share that thread.
void OnNatsMsg(natsConnection*, natsSubscription* sub, natsMsg* nm, void* closure) {
    auto* tag = static_cast<BusSubTag*>(closure);
    BusSessionShared& shared = *tag->shared;
    if (tag->kind != BusSubTag::Topic && IsNoResponders(nm)) {
        // A request that nobody serves simply goes unanswered, as on any bus.
        natsMsg_Destroy(nm);
        return;
    }
    if (tag->kind == BusSubTag::InboxToken) {
        const char* subject = natsMsg_GetSubject(nm);
        const char* dot = std::strrchr(subject, '.');
        uint64_t token = 0;
        const char* end = subject + std::strlen(subject);
        // For a subject ending in ".17" the token is 17. Text after the digits rejects the
        // message; a number too large for uint64_t leaves 0, which no call uses because the
        // sequence is incremented before use.
        if (!dot || std::from_chars(dot + 1, end, token).ptr != end) {
            natsMsg_Destroy(nm);
            return;
        }
        if (CBusMsg* msg = BusMsgAccess::FromNats(nm)) shared.OnInboxToken(msg, token);
        return;
    }
    shared.OnMessage(nm, tag->kind == BusSubTag::Topic ? sub : nullptr, tag->kind == BusSubTag::Inbox);
}

// NATS calls this after the subscription's last message, so the tag cannot go while OnNatsMsg
// might still use it.
void OnNatsSubComplete(void* closure) {
    delete static_cast<BusSubTag*>(closure);
}

void OnNatsDisconnected(natsConnection*, void* closure) {
    BusSessionShared& shared = *static_cast<BusConnTag*>(closure)->shared;
    if (!shared.closing) shared.PostEvent(kBusEventReconnecting);
}

void OnNatsReconnected(natsConnection*, void* closure) {
    BusSessionShared& shared = *static_cast<BusConnTag*>(closure)->shared;
    if (!shared.closing) shared.PostEvent(kBusEventReconnected);
}

// The connection's last callback, hence the place to delete the tag. Without closing it means that
// NATS has given up reconnecting.
void OnNatsClosed(natsConnection*, void* closure) {
    auto* tag = static_cast<BusConnTag*>(closure);
    if (!tag->shared->closing) tag->shared->PostEvent(kBusEventDownError, "reconnection failed");
    delete tag;
}

void OnNatsError(natsConnection* nc, natsSubscription*, natsStatus status, void* closure) {
    BusSessionShared& shared = *static_cast<BusConnTag*>(closure)->shared;
    if (shared.closing) return;
    const char* text = nullptr;
    natsConnection_GetLastError(nc, &text);
    std::string info = text ? text : natsStatus_GetText(status);
    int event = kBusEventRejectedMsg;
    // NATS uses one status for refused publishes and refused subscriptions, so the text decides. A
    // refused publish keeps kBusEventRejectedMsg.
    if (status == NATS_NOT_PERMITTED && info.find("Subscription") != std::string::npos)
        event = kBusEventSubscriptionError;
    else if (status == NATS_MAX_PAYLOAD)
        event = kBusEventMsgTooBig;
    shared.PostEvent(event, info, static_cast<int>(status));
}

} // namespace

// Only queues the event, so it can be called from any thread; the session's callback gets it
// later, or it is dropped if the session is detached by then.
void BusSessionShared::PostEvent(int event, std::string info, int responseCode) {
    BusHub::Item item;
    item.sessionId = id;
    item.isEvent = true;
    item.event.event = event;
    item.event.info = std::move(info);
    item.event.responseCode = responseCode;
    hub->Post(std::move(item));
}

// Example with a topic T and a wildcard W over it. The copy through T is recorded and delivered;
// the one through W matches it, is added to the list and dropped. When the same content is
// published again, T is already in the list, so the list restarts with T and the message is
// delivered, and W's copy is dropped again.
bool BusSessionShared::IsOverlapCopy(const void* subscription, const CBusMsg& msg) {
    // The server sends one copy per matching subscription, back to back; a copy is the same
    // message again through a subscription that has not delivered it yet.
    const std::string_view payload = BusMsgAccess::Payload(msg);
    const std::string& correlationId = BusMsgAccess::CorrelationId(msg);
    LastDelivery& last = lastDelivery;
    const std::string& topic = BusMsgAccess::Topic(msg);
    if (last.topic == topic && last.payload == payload && last.correlationId == correlationId &&
        last.attachment == msg.AttachmentKind()) {
        for (const void* seen : last.subscriptions)
            if (seen == subscription) {
                last.subscriptions.assign(1, subscription); // the same message published again
                return false;
            }
        last.subscriptions.push_back(subscription);
        return true;
    }
    last.topic = topic;
    last.payload.assign(payload);
    last.correlationId = correlationId;
    last.attachment = msg.AttachmentKind();
    last.subscriptions.assign(1, subscription);
    return false;
}

void BusSessionShared::OnMessage(natsMsg* nm, const void* topicSubscription, bool onInbox) {
    BusHub::Item item;
    item.sessionId = id;
    item.received = nm;
    item.subscription = topicSubscription;
    item.reply = onInbox;
    hub->Post(std::move(item));
}

// Takes msg over. It goes to a waiting SendRequest, to the hub as a cached message, or, if neither
// wants it, to Free at the end; msg is set to null once someone else owns it.
void BusSessionShared::OnInboxToken(CBusMsg* msg, uint64_t token) {
    BusHub::Item done;
    {
        std::lock_guard lock(mutex);
        if (auto waiter = waiters.find(token); waiter != waiters.end()) {
            if (!waiter->second->reply) {
                BusMsgAccess::SetReply(*msg, true);
                waiter->second->reply = msg;
                msg = nullptr;
                answered.notify_all();
            }
        } else if (auto cache = cacheRequests.find(token);
                   cache != cacheRequests.end() && !cache->second.finished) {
            // A message without a cache topic ends the request, whatever else it carries. After an
            // answer the request stays open, since more may follow.
            if (!msg->CacheTopic().empty()) {
                // An answer: an ordinary message on the topic it was cached under.
                BusMsgAccess::SetTopic(*msg, msg->CacheTopic());
                done.msg = msg;
                done.sessionId = id;
                msg = nullptr;
            } else {
                CacheRequest& request = cache->second;
                if (request.done) {
                    done.sessionId = id;
                    done.requestId = request.requestId;
                    done.result = kBusOk;
                    done.done = request.done;
                    done.user = request.user;
                    // Erased under the lock so that the sweep cannot complete the request a second
                    // time. request must not be used after this; its values were copied above.
                    cacheRequests.erase(cache);
                } else {
                    request.finished = true;
                    request.result = kBusOk;
                    answered.notify_all();
                }
            }
        }
    }
    CBusMsg::Free(msg);
    // Posted after the lock is released. Answers and the end marker pass through here in arrival
    // order, so the completion is queued behind the cached messages.
    if (done.sessionId) hub->Post(std::move(done));
}

void BusSessionShared::ExpireCacheRequests(BusClock::time_point now, std::vector<BusHub::Item>& out) {
    std::lock_guard lock(mutex);
    for (auto it = cacheRequests.begin(); it != cacheRequests.end();) {
        // Entries without done are skipped: their requester waits with its own timeout.
        if (it->second.done && now >= it->second.deadline) {
            BusHub::Item item;
            item.sessionId = id;
            item.requestId = it->second.requestId;
            item.result = kBusIncomplete;
            item.done = it->second.done;
            item.user = it->second.user;
            out.push_back(std::move(item));
            it = cacheRequests.erase(it);
        } else {
            ++it;
        }
    }
}

int CBusSession::Create(const char* const* properties, CBusContext& context,
                        const BusSessionCallbacks& callbacks, std::unique_ptr<CBusSession>& session) {
    // session is assigned at the very end, so it is unchanged when a property is refused; made
    // then dies with shared still null, which Destroy allows for.
    std::unique_ptr<CBusSession> made(new CBusSession);
    made->m_impl = std::make_unique<Impl>();
    Impl& impl = *made->m_impl;
    impl.callbacks = callbacks;
    // Pairs of name and value up to a null name; a null value counts as an empty text, and a
    // repeated name keeps the last value.
    for (const char* const* p = properties; p && p[0]; p += 2) {
        const std::string name = p[0];
        const std::string value = p[1] ? p[1] : "";
        int number = 0;
        if (name == "SESSION_CONNECT_TIMEOUT_MS" || name == "SESSION_RECONNECT_RETRIES" ||
            name == "SESSION_KEEP_ALIVE_INTERVAL_MS" || name == "SESSION_KEEP_ALIVE_LIMIT") {
            if (!ParseInt(value, number) || number < 0)
                return BusError(kBusFail, BusSubCode::ParamOutOfRange, "bad value for " + name);
            if (name == "SESSION_CONNECT_TIMEOUT_MS")
                impl.connectTimeoutMs = number;
            else if (name == "SESSION_RECONNECT_RETRIES")
                impl.reconnectRetries = number;
            else if (name == "SESSION_KEEP_ALIVE_INTERVAL_MS")
                impl.keepAliveMs = number;
            else
                impl.keepAliveLimit = number;
        } else if (name != "SESSION_HOST" && name != "SESSION_USERNAME" && name != "SESSION_PASSWORD" &&
                   name != "SESSION_CLIENT_NAME" && name != "SESSION_REAPPLY_SUBSCRIPTIONS" &&
                   name != "SESSION_VPN_NAME" && name != "SESSION_COMPRESSION_LEVEL") {
            return BusError(kBusFail, BusSubCode::UnknownProperty, "unknown session property " + name);
        }
        impl.properties[name] = value;
    }
    if (impl.properties["SESSION_HOST"].empty())
        return BusError(kBusFail, BusSubCode::ParamOutOfRange, "no SESSION_HOST");
    impl.clientName = impl.properties["SESSION_CLIENT_NAME"];
    if (impl.clientName.empty()) {
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        impl.clientName =
            std::string(host) + "/" + std::to_string(getpid()) + "/" + RandomHex128().substr(0, 8);
    }

    auto shared = std::make_shared<BusSessionShared>();
    shared->hub = context.m_hub;
    shared->id = g_nextSessionId++;
    const std::string& user = impl.properties["SESSION_USERNAME"];
    // The subject consists of _INBOX, the user name passed through EscapeLevel and 32 random hex
    // digits, which keep the sessions of one user apart.
    shared->inbox = "_INBOX." + CBusTopic::EscapeLevel(user) + "." + RandomHex128();
    impl.replyTopic = CBusTopic::FromSubject(shared->inbox);
    impl.shared = std::move(shared);
    // Last, because the hub's sweep reads m_impl->shared of each attached session. Moving the
    // unique_ptr below does not move the object, so the hub's pointer stays valid.
    context.m_hub->Attach(impl.shared->id, made.get());
    session = std::move(made);
    return kBusOk;
}

CBusSession::~CBusSession() {
    if (m_impl) Destroy();
}

// Blocks until the connection stands and the server has taken the reply subscriptions. Calling it
// again while connected does nothing, and after Destroy it fails.
int CBusSession::Connect() {
    Impl& impl = *m_impl;
    if (impl.destroyed) return BusError(kBusFail, BusSubCode::NotConnected, "session was destroyed");
    if (impl.shared->nc) return kBusOk;

    natsOptions* opts = nullptr;
    natsStatus s = natsOptions_Create(&opts);
    const std::string url = HostUrl(impl.properties["SESSION_HOST"]);
    const std::string& user = impl.properties["SESSION_USERNAME"];
    const std::string& password = impl.properties["SESSION_PASSWORD"];
    auto* connTag = new BusConnTag{impl.shared};
    if (s == NATS_OK) s = natsOptions_SetURL(opts, url.c_str());
    if (s == NATS_OK && !user.empty()) s = natsOptions_SetUserInfo(opts, user.c_str(), password.c_str());
    if (s == NATS_OK) s = natsOptions_SetName(opts, impl.clientName.c_str());
    if (s == NATS_OK && impl.connectTimeoutMs > 0) s = natsOptions_SetTimeout(opts, impl.connectTimeoutMs);
    // 0 retries turns reconnecting off, so the first loss closes the connection and leads to
    // kBusEventDownError.
    if (s == NATS_OK) s = natsOptions_SetAllowReconnect(opts, impl.reconnectRetries > 0);
    if (s == NATS_OK) s = natsOptions_SetMaxReconnect(opts, impl.reconnectRetries);
    if (s == NATS_OK) s = natsOptions_SetReconnectWait(opts, 1000);
    if (s == NATS_OK && impl.keepAliveMs > 0) s = natsOptions_SetPingInterval(opts, impl.keepAliveMs);
    if (s == NATS_OK && impl.keepAliveLimit > 0) s = natsOptions_SetMaxPingsOut(opts, impl.keepAliveLimit);
    if (s == NATS_OK) s = natsOptions_SetDisconnectedCB(opts, OnNatsDisconnected, connTag);
    if (s == NATS_OK) s = natsOptions_SetReconnectedCB(opts, OnNatsReconnected, connTag);
    if (s == NATS_OK) s = natsOptions_SetClosedCB(opts, OnNatsClosed, connTag);
    if (s == NATS_OK) s = natsOptions_SetErrorHandler(opts, OnNatsError, connTag);
    // One delivery thread for every subscription keeps the session's messages in arrival order.
    if (s == NATS_OK) s = natsOptions_UseGlobalMessageDelivery(opts, true);
    natsConnection* nc = nullptr;
    if (s == NATS_OK) s = natsConnection_Connect(&nc, opts);
    natsOptions_Destroy(opts);
    if (s != NATS_OK) {
        delete connTag;
        const BusSubCode subCode = s == NATS_CONNECTION_AUTH_FAILED || s == NATS_NOT_PERMITTED
                                       ? BusSubCode::PermissionDenied
                                       : BusSubCode::ConnectFailed;
        NatsFailure(kBusFail, s, subCode, "cannot connect to " + UrlForLog(url));
        impl.shared->PostEvent(kBusEventConnectFailed, BusGetLastErrorInfo().errorText, static_cast<int>(s));
        return kBusFail;
    }
    impl.shared->nc = nc;

    // The private reply subject, once per session: bare for replies that reach the message
    // callback, with a token for the replies that a waiting request or a cache request expects.
    auto subscribe = [&](const std::string& subject, BusSubTag::Kind kind, natsSubscription*& sub) {
        auto* tag = new BusSubTag{impl.shared, kind};
        // Until this succeeds the tag belongs to the lambda; afterwards OnNatsSubComplete frees
        // it.
        natsStatus st = natsConnection_Subscribe(&sub, nc, subject.c_str(), OnNatsMsg, tag);
        if (st != NATS_OK) {
            delete tag;
            return st;
        }
        natsSubscription_SetPendingLimits(sub, kPendingMsgs, kPendingBytes);
        return natsSubscription_SetOnCompleteCB(sub, OnNatsSubComplete, tag);
    };
    s = subscribe(impl.shared->inbox, BusSubTag::Inbox, impl.inboxSub);
    // The * stands for exactly one more level, so a message to the bare inbox does not match here
    // and no reply arrives twice.
    if (s == NATS_OK) s = subscribe(impl.shared->inbox + ".*", BusSubTag::InboxToken, impl.inboxTokenSub);
    // A flush waits for the server's answer to a ping, by which time it has processed both
    // subscriptions.
    if (s == NATS_OK)
        s = natsConnection_FlushTimeout(nc, impl.connectTimeoutMs > 0 ? impl.connectTimeoutMs : 30000);
    if (s != NATS_OK) {
        NatsFailure(kBusFail, s, BusSubCode::ConnectFailed, "cannot subscribe the reply subject");
        // Copied, because the record is set again after Destroy: the caller should see this
        // failure and not one from closing.
        const BusErrorInfo error = BusGetLastErrorInfo();
        impl.shared->PostEvent(kBusEventConnectFailed, error.errorText, error.responseCode);
        Destroy();
        BusError(kBusFail, error.subCode, error.errorText, error.responseCode);
        return kBusFail;
    }
    impl.shared->PostEvent(kBusEventUpNotice);
    return kBusOk;
}

// May be called from a callback, where Detach does not wait. The order matters: closing silences
// the connection callbacks, Detach ends the user callbacks, the waiting calls are woken, and then
// the connection is closed and its objects freed. A second call returns at once.
int CBusSession::Destroy() {
    Impl& impl = *m_impl;
    if (impl.destroyed || !impl.shared) return kBusOk;
    impl.destroyed = true;
    BusSessionShared& shared = *impl.shared;
    shared.closing = true;
    shared.hub->Detach(shared.id);
    {
        std::lock_guard lock(shared.mutex);
        shared.cacheRequests.clear();
        // Notified under the mutex: a call that tested closing just before it was set is asleep by
        // now and is not missed. SendRequest then returns kBusIncomplete, and a waiting cache
        // request finds its entry gone.
        shared.answered.notify_all();
    }
    natsConnection* nc = shared.nc.exchange(nullptr);
    if (nc) natsConnection_Close(nc);
    {
        std::lock_guard lock(impl.subsMutex);
        for (auto& [subject, sub] : impl.subscriptions)
            natsSubscription_Destroy(sub);
        impl.subscriptions.clear();
    }
    natsSubscription_Destroy(impl.inboxSub);
    natsSubscription_Destroy(impl.inboxTokenSub);
    impl.inboxSub = impl.inboxTokenSub = nullptr;
    if (nc) natsConnection_Destroy(nc);
    return kBusOk;
}

int CBusSession::GetProperty(std::string_view name, std::string& value) const {
    const Impl& impl = *m_impl;
    // A generated client name and the reply topic would be empty or missing in properties, and the
    // password is refused before the lookup could find it.
    if (name == "SESSION_CLIENT_NAME")
        value = impl.clientName;
    else if (name == "SESSION_REPLY_TO_DEFAULT_DEST")
        value = impl.replyTopic;
    else if (name == "SESSION_PASSWORD")
        return BusError(kBusFail, BusSubCode::ParamOutOfRange, "the password is not readable");
    else if (auto it = impl.properties.find(std::string(name)); it != impl.properties.end())
        value = it->second;
    else
        return BusError(kBusNotFound, BusSubCode::UnknownProperty,
                        "unknown session property " + std::string(name));
    return kBusOk;
}

// Subscriptions are kept by subject and not counted: a second call for the same topic creates
// nothing, and one TopicUnsubscribe ends it. The confirm flags are handled even when the
// subscription already existed.
int CBusSession::TopicSubscribe(std::string_view topic, uint32_t flags) {
    Impl& impl = *m_impl;
    natsConnection* nc = impl.shared->nc;
    if (!nc) return BusError(kBusNotReady, BusSubCode::NotConnected, "session is not connected");
    std::string subject;
    if (!CBusTopic::ToSubject(topic, subject)) return kBusFail;
    {
        // Held across the NATS call so that two threads cannot both subscribe the same subject.
        std::lock_guard lock(impl.subsMutex);
        if (!impl.subscriptions.count(subject)) {
            auto* tag = new BusSubTag{impl.shared, BusSubTag::Topic};
            natsSubscription* sub = nullptr;
            natsStatus s = natsConnection_Subscribe(&sub, nc, subject.c_str(), OnNatsMsg, tag);
            if (s != NATS_OK) {
                delete tag;
                return NatsFailure(kBusFail, s, BusSubCode::Internal,
                                   "cannot subscribe " + std::string(topic));
            }
            natsSubscription_SetPendingLimits(sub, kPendingMsgs, kPendingBytes);
            natsSubscription_SetOnCompleteCB(sub, OnNatsSubComplete, tag);
            impl.subscriptions[subject] = sub;
            if (CBusTopic::HasWildcard(topic)) ++impl.shared->wildcardSubscriptions;
        }
    }
    if (flags & (kBusSubscribeWaitForConfirm | kBusSubscribeRequestConfirm)) {
        natsStatus s =
            natsConnection_FlushTimeout(nc, impl.connectTimeoutMs > 0 ? impl.connectTimeoutMs : 30000);
        if (s != NATS_OK) return NatsFailure(kBusFail, s, BusSubCode::Timeout, "subscription not confirmed");
        // The server's refusal arrives before the answer to the flush, so it is known by now.
        const char* lastError = nullptr;
        // The connection may still hold an older error, so the text must name this subject. With
        // the closing quote, an old refusal of "a.bc" does not match "a.b".
        if (natsConnection_GetLastError(nc, &lastError) == NATS_NOT_PERMITTED && lastError &&
            std::strstr(lastError, ("Subscription to \"" + subject + "\"").c_str())) {
            // Copied before the next NATS calls can replace it. Unsubscribing removes the entry,
            // so a later TopicSubscribe asks the server again.
            const std::string text = lastError;
            TopicUnsubscribe(topic);
            return BusError(kBusFail, BusSubCode::PermissionDenied, text);
        }
        if (flags & kBusSubscribeRequestConfirm)
            impl.shared->PostEvent(kBusEventSubscriptionOk, std::string(topic));
    }
    return kBusOk;
}

int CBusSession::TopicUnsubscribe(std::string_view topic, uint32_t) {
    Impl& impl = *m_impl;
    if (!impl.shared->nc) return BusError(kBusNotReady, BusSubCode::NotConnected, "session is not connected");
    std::string subject;
    if (!CBusTopic::ToSubject(topic, subject)) return kBusFail;
    natsSubscription* sub = nullptr;
    {
        std::lock_guard lock(impl.subsMutex);
        auto it = impl.subscriptions.find(subject);
        if (it == impl.subscriptions.end())
            return BusError(kBusNotFound, BusSubCode::NotFound, "not subscribed to " + std::string(topic));
        // Taken out under the lock, so a second caller gets kBusNotFound and sub is destroyed
        // once. Messages of this topic already in the hub's queue are still delivered.
        sub = it->second;
        impl.subscriptions.erase(it);
        if (CBusTopic::HasWildcard(topic)) --impl.shared->wildcardSubscriptions;
    }
    natsSubscription_Unsubscribe(sub);
    natsSubscription_Destroy(sub);
    return kBusOk;
}

int CBusSession::SendMsg(const CBusMsg& msg) {
    natsConnection* nc = m_impl->shared->nc;
    if (!nc) return BusError(kBusNotReady, BusSubCode::NotConnected, "session is not connected");
    std::string subject;
    if (!CBusTopic::ToSubject(BusMsgAccess::Topic(msg), subject)) return kBusFail;
    if (CBusTopic::HasWildcard(BusMsgAccess::Topic(msg)))
        return BusError(kBusFail, BusSubCode::InvalidTopic, "cannot send to a wildcard topic");
    const natsStatus s = BusMsgAccess::Publish(nc, msg, subject, nullptr);
    return s == NATS_OK ? kBusOk : NatsFailure(kBusFail, s, BusSubCode::Internal, "send failed");
}

// With waitMs 0 the reply comes later through the message callback; otherwise the call sleeps
// until the reply, the timeout or Destroy. Replies to waiting calls arrive on NATS's thread, so
// waiting inside a callback works, though it holds up the other callbacks.
int CBusSession::SendRequest(const CBusMsg& request, CBusMsg** reply, int waitMs) {
    BusSessionShared& shared = *m_impl->shared;
    natsConnection* nc = shared.nc;
    if (!nc) return BusError(kBusNotReady, BusSubCode::NotConnected, "session is not connected");
    if (waitMs < 0) return BusError(kBusFail, BusSubCode::ParamOutOfRange, "negative wait");
    std::string subject;
    if (!CBusTopic::ToSubject(BusMsgAccess::Topic(request), subject)) return kBusFail;
    if (CBusTopic::HasWildcard(BusMsgAccess::Topic(request)))
        return BusError(kBusFail, BusSubCode::InvalidTopic, "cannot send to a wildcard topic");
    if (waitMs == 0) {
        const natsStatus s = BusMsgAccess::Publish(nc, request, subject, shared.inbox.c_str());
        return s == NATS_OK ? kBusOk : NatsFailure(kBusFail, s, BusSubCode::Internal, "send failed");
    }

    const uint64_t token = ++shared.sequence;
    BusSessionShared::Waiter waiter;
    {
        std::lock_guard lock(shared.mutex);
        // Registered before publishing, because the reply may arrive before the wait begins.
        shared.waiters[token] = &waiter;
    }
    const std::string replySubject = shared.inbox + "." + std::to_string(token);
    natsStatus s = BusMsgAccess::Publish(nc, request, subject, replySubject.c_str());
    std::unique_lock lock(shared.mutex);
    if (s == NATS_OK)
        shared.answered.wait_for(lock, std::chrono::milliseconds(waitMs),
                                 [&] { return waiter.reply || shared.closing; });
    // waiter lives on this stack, so its address must leave the map under the lock before
    // returning. After that no other thread reaches it, and it is read below without the lock. A
    // reply that came just after the timeout is still used.
    shared.waiters.erase(token);
    lock.unlock();
    if (s != NATS_OK) return NatsFailure(kBusFail, s, BusSubCode::Internal, "send failed");
    if (!waiter.reply)
        return BusError(kBusIncomplete, BusSubCode::Timeout,
                        "no reply within " + std::to_string(waitMs) + " ms");
    // The caller owns the reply and frees it. With a null pointer the reply is dropped, yet the
    // call still succeeds.
    if (reply)
        *reply = waiter.reply;
    else
        CBusMsg::Free(waiter.reply);
    return kBusOk;
}

int CBusSession::SendReply(const CBusMsg& request, CBusMsg& reply) {
    natsConnection* nc = m_impl->shared->nc;
    if (!nc) return BusError(kBusNotReady, BusSubCode::NotConnected, "session is not connected");
    if (!request.HasReplyTo())
        return BusError(kBusFail, BusSubCode::ParamOutOfRange, "request has no reply subject");
    std::string id;
    // Copies the request's correlation id into a reply that has none, which changes the caller's
    // reply.
    if (reply.GetCorrelationId(id) != kBusOk && request.GetCorrelationId(id) == kBusOk)
        reply.SetCorrelationId(id);
    const natsStatus s = BusMsgAccess::Publish(nc, reply, BusMsgAccess::ReplySubject(request), nullptr);
    return s == NATS_OK ? kBusOk : NatsFailure(kBusFail, s, BusSubCode::Internal, "reply failed");
}

// Called once for each cached message and then with null for the end. The requester's OnInboxToken
// tells the two apart by the cache topic header, so an answer without a destination is refused.
int CBusSession::SendCacheAnswer(const CBusMsg& request, const CBusMsg* answer) {
    natsConnection* nc = m_impl->shared->nc;
    if (!nc) return BusError(kBusNotReady, BusSubCode::NotConnected, "session is not connected");
    if (!request.HasReplyTo())
        return BusError(kBusFail, BusSubCode::ParamOutOfRange, "request has no reply subject");
    natsStatus s;
    if (answer) {
        std::string topic;
        if (answer->GetDestination(topic) != kBusOk) return kBusFail;
        s = BusMsgAccess::Publish(nc, *answer, BusMsgAccess::ReplySubject(request), nullptr,
                                  kHeaderCacheTopic, topic);
    } else {
        BusMsgPtr end(CBusMsg::Alloc());
        s = BusMsgAccess::Publish(nc, *end, BusMsgAccess::ReplySubject(request), nullptr, kHeaderCacheEnd,
                                  "1");
    }
    return s == NATS_OK ? kBusOk : NatsFailure(kBusFail, s, BusSubCode::Internal, "cache answer failed");
}

int CBusSession::CreateCacheSession(const char* const* properties, std::unique_ptr<CBusCacheSession>& cache) {
    std::unique_ptr<CBusCacheSession> made(new CBusCacheSession);
    std::string name;
    for (const char* const* p = properties; p && p[0]; p += 2) {
        const std::string key = p[0];
        const std::string value = p[1] ? p[1] : "";
        int number = 0;
        if (key == "CACHESESSION_CACHE_NAME") {
            name = value;
        } else if (key == "CACHESESSION_MAX_MSGS" || key == "CACHESESSION_MAX_AGE" ||
                   key == "CACHESESSION_REQUESTREPLY_TIMEOUT_MS") {
            if (!ParseInt(value, number) || number < 0)
                return BusError(kBusFail, BusSubCode::ParamOutOfRange, "bad value for " + key);
            if (key == "CACHESESSION_REQUESTREPLY_TIMEOUT_MS") made->m_timeoutMs = number;
        } else {
            return BusError(kBusFail, BusSubCode::UnknownProperty, "unknown cache session property " + key);
        }
    }
    if (name.empty()) return BusError(kBusFail, BusSubCode::ParamOutOfRange, "no CACHESESSION_CACHE_NAME");
    // The shared state may outlive the session; after Destroy closing is set and requests fail
    // with kBusNotReady.
    made->m_shared = m_impl->shared;
    made->m_subject = "_CACHE." + CBusTopic::EscapeLevel(name);
    cache = std::move(made);
    return kBusOk;
}

CBusCacheSession::~CBusCacheSession() = default;

// Cached messages go to the message callback in both modes. Without kBusCacheRequestNoWait the
// call sleeps until the end marker, but the messages may still be in the hub's queue when it
// returns; with it, done is called after them, or through the sweep with kBusIncomplete.
int CBusCacheSession::SendCacheRequest(std::string_view topic, int64_t requestId, BusCacheDoneCallback done,
                                       void* user, uint32_t cacheFlags, uint32_t) {
    BusSessionShared& shared = *m_shared;
    natsConnection* nc = shared.nc;
    if (!nc || shared.closing)
        return BusError(kBusNotReady, BusSubCode::NotConnected, "session is not connected");
    std::string subject;
    if (!CBusTopic::ToSubject(topic, subject)) return kBusFail;
    const bool noWait = cacheFlags & kBusCacheRequestNoWait;
    const uint64_t token = ++shared.sequence;
    {
        std::lock_guard lock(shared.mutex);
        BusSessionShared::CacheRequest& request = shared.cacheRequests[token];
        request.requestId = requestId;
        // A waiting request ignores done: null marks it as one whose requester erases the entry.
        request.done = noWait ? done : nullptr;
        request.user = user;
        request.deadline = BusClock::now() + std::chrono::milliseconds(m_timeoutMs);
        // Without this, a request nobody waits for would look like a waiting one, and neither the
        // sweep nor the end marker would erase it.
        if (noWait && !done) request.done = [](CBusSession*, int64_t, int, void*) {};
    }
    BusMsgPtr ask(CBusMsg::Alloc());
    const std::string replySubject = shared.inbox + "." + std::to_string(token);
    const natsStatus s = BusMsgAccess::Publish(nc, *ask, m_subject, replySubject.c_str(), kHeaderCacheTopic,
                                               std::string(topic));
    std::unique_lock lock(shared.mutex);
    if (s != NATS_OK) {
        shared.cacheRequests.erase(token);
        lock.unlock();
        return NatsFailure(kBusFail, s, BusSubCode::Internal, "cache request failed");
    }
    if (noWait) return kBusOk;
    // A missing entry means that Destroy cleared the table, which ends the wait early.
    shared.answered.wait_for(lock, std::chrono::milliseconds(m_timeoutMs), [&] {
        auto it = shared.cacheRequests.find(token);
        return it == shared.cacheRequests.end() || it->second.finished;
    });
    auto it = shared.cacheRequests.find(token);
    const int result =
        it != shared.cacheRequests.end() && it->second.finished ? it->second.result : kBusIncomplete;
    if (it != shared.cacheRequests.end()) shared.cacheRequests.erase(it);
    lock.unlock();
    return result == kBusOk
               ? kBusOk
               : BusError(kBusIncomplete, BusSubCode::Timeout, "cache request not answered in time");
}
