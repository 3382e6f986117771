#pragma once
// The message layer's side of NATS (inside the layer only).

#include "msgbus/BusMsg.h"

#include <nats/nats.h>

#include <new>
#include <string>
#include <string_view>

// Headers the layer adds to NATS messages.
inline constexpr const char* kHeaderAttachment = "Zel-Att"; // "mp", "map" or "text"; absent = "mp"
inline constexpr const char* kHeaderCorrelation = "Zel-Corr";
inline constexpr const char* kHeaderCacheTopic = "Zel-Topic";   // a cache request's or answer's topic
inline constexpr const char* kHeaderCacheEnd = "Zel-Cache-End"; // the last answer to a cache request

struct BusMsgAccess {
    // Takes the NATS message: the result views its bytes and frees it with itself.
    static CBusMsg* FromNats(natsMsg* nm);
    // The same into a message as Alloc makes it.
    static void Fill(CBusMsg& msg, natsMsg* nm);
    // Back to a message as Alloc makes it (its NATS message freed).
    static void Reset(CBusMsg& msg) {
        msg.~CBusMsg();
        new (&msg) CBusMsg;
    }
    static std::string_view Payload(const CBusMsg& msg) { return {msg.m_data, msg.m_length}; }
    static const std::string& CorrelationId(const CBusMsg& msg) { return msg.m_correlationId; }
    static void SetReply(CBusMsg& msg, bool reply) { msg.m_reply = reply; }
    static void SetTopic(CBusMsg& msg, std::string topic) { msg.m_topic = std::move(topic); }
    static const std::string& Topic(const CBusMsg& msg) { return msg.m_topic; }
    static const std::string& ReplySubject(const CBusMsg& msg) { return msg.m_replyTo; }
    // Publishes msg to subject; extra is one more header (name, value) or null.
    static natsStatus Publish(natsConnection* nc, const CBusMsg& msg, const std::string& subject,
                              const char* reply, const char* extraName = nullptr,
                              const std::string& extraValue = {});
};
