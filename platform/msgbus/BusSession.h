#pragma once
// The message-bus library: a context with its own callback thread, sessions on it, and cache
// sessions on a session. Sessions are made from property lists of name/value texts that end
// with a null name:
//   "SESSION_HOST"                    "nats://host:port" or "host:port" (a comma-separated list too)
//   "SESSION_USERNAME", "SESSION_PASSWORD"
//   "SESSION_CLIENT_NAME"             read back with GetProperty
//   "SESSION_CONNECT_TIMEOUT_MS"      default 30000
//   "SESSION_RECONNECT_RETRIES"       default 7
//   "SESSION_REAPPLY_SUBSCRIPTIONS"   subscriptions are always reapplied after a reconnection
//   "SESSION_KEEP_ALIVE_INTERVAL_MS"  default 30000
//   "SESSION_KEEP_ALIVE_LIMIT"        default 3
//   "SESSION_VPN_NAME", "SESSION_COMPRESSION_LEVEL"   accepted and ignored
//
// Every callback of a session runs on its context's thread, one at a time.

#include "msgbus/BusMsg.h"
#include "msgbus/BusTypes.h"
#include "msgbus/MsgBusExport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CBusSession;
class CBusCacheSession;
struct BusHub;
struct BusSessionShared;

// Returns 1 to keep the message (the callee frees it later with CBusMsg::Free), 0 to let the
// layer free it when the callback returns.
using BusRxMsgCallback = int (*)(CBusSession* session, CBusMsg* msg, void* user);
using BusEventCallback = void (*)(CBusSession* session, const BusEventInfo& event, void* user);
using BusCacheDoneCallback = void (*)(CBusSession* session, int64_t requestId, int result, void* user);

struct BusSessionCallbacks {
    BusRxMsgCallback rxMsg = nullptr;
    void* rxMsgUser = nullptr;
    BusEventCallback event = nullptr;
    void* eventUser = nullptr;
};

// Topic subscription flags.
constexpr uint32_t kBusSubscribeWaitForConfirm = 2;  // returns once the server has the subscription
constexpr uint32_t kBusSubscribeRequestConfirm = 16; // an event 16 reports the confirmed subscription
// Cache request flags.
constexpr uint32_t kBusCacheRequestNoWait = 16; // returns at once; the completion callback follows

class ZEL_MSGBUS_API CBusLibrary {
public:
    // Once per process before the first context; later calls do nothing.
    static int Initialize();
};

class ZEL_MSGBUS_API CBusContext {
public:
    CBusContext();
    // Stops the callback thread; destroy the context's sessions first.
    ~CBusContext();
    CBusContext(const CBusContext&) = delete;
    CBusContext& operator=(const CBusContext&) = delete;

    bool IsContextThread() const;

private:
    friend class CBusSession;
    std::shared_ptr<BusHub> m_hub;
};

class ZEL_MSGBUS_API CBusSession {
public:
    static int Create(const char* const* properties, CBusContext& context,
                      const BusSessionCallbacks& callbacks, std::unique_ptr<CBusSession>& session);
    ~CBusSession();
    CBusSession(const CBusSession&) = delete;
    CBusSession& operator=(const CBusSession&) = delete;

    // kBusOk once the session is up (event 0 follows); kBusFail with event 2 otherwise.
    int Connect();
    // Disconnects. Returns only when no callback of this session runs and none can start; may be
    // called from the session's own callback. Later calls do nothing.
    int Destroy();

    // "SESSION_CLIENT_NAME", "SESSION_REPLY_TO_DEFAULT_DEST" (the session's private reply topic),
    // "SESSION_HOST", "SESSION_USERNAME"; never the password.
    int GetProperty(std::string_view name, std::string& value) const;

    int TopicSubscribe(std::string_view topic, uint32_t flags);
    int TopicUnsubscribe(std::string_view topic, uint32_t flags = 0);

    // Publishes a message to its destination.
    int SendMsg(const CBusMsg& msg);
    // waitMs 0: sends with the session's reply topic and returns; the reply arrives later as a
    // reply message to the message callback. Otherwise waits at most waitMs for the reply: kBusOk
    // and *reply (the caller frees it), or kBusIncomplete when none came in time.
    int SendRequest(const CBusMsg& request, CBusMsg** reply, int waitMs);
    // For services: answers a received request on its private reply subject, with the request's
    // correlation id unless the reply has its own.
    int SendReply(const CBusMsg& request, CBusMsg& reply);
    // For the cache service: one answer to a cache request (it reaches the requester as an
    // ordinary message on the answer's destination topic), or with null the end of the answers.
    int SendCacheAnswer(const CBusMsg& request, const CBusMsg* answer);

    // "CACHESESSION_CACHE_NAME" (required), "CACHESESSION_MAX_MSGS", "CACHESESSION_MAX_AGE",
    // "CACHESESSION_REQUESTREPLY_TIMEOUT_MS" (default 10000).
    int CreateCacheSession(const char* const* properties, std::unique_ptr<CBusCacheSession>& cache);

private:
    friend class CBusCacheSession;
    friend struct BusHub;
    CBusSession() = default;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

class ZEL_MSGBUS_API CBusCacheSession {
public:
    ~CBusCacheSession();
    CBusCacheSession(const CBusCacheSession&) = delete;
    CBusCacheSession& operator=(const CBusCacheSession&) = delete;

    // Asks the cache for the last messages of topic; they reach the message callback as ordinary
    // messages. Without kBusCacheRequestNoWait waits for the end (kBusOk, or kBusIncomplete after
    // the time-out); with it, done (session, requestId, result, user) is called on the context
    // thread at the end. subscribeFlags are taken for compatibility and not used.
    int SendCacheRequest(std::string_view topic, int64_t requestId, BusCacheDoneCallback done, void* user,
                         uint32_t cacheFlags, uint32_t subscribeFlags);

private:
    friend class CBusSession;
    CBusCacheSession() = default;
    std::shared_ptr<BusSessionShared> m_shared;
    std::string m_subject;
    int m_timeoutMs = 10000;
};
