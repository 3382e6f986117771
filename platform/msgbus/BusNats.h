#pragma once
// The message layer's side of NATS (inside the layer only).

#include "msgbus/BusMsg.h"

#include <nats/nats.h>

#include <string>

// Headers the layer adds to NATS messages.
inline constexpr const char* kHeaderAttachment = "Zel-Att"; // "mp", "map" or "text"; absent = "mp"
inline constexpr const char* kHeaderCorrelation = "Zel-Corr";
inline constexpr const char* kHeaderCacheTopic = "Zel-Topic";   // a cache request's or answer's topic
inline constexpr const char* kHeaderCacheEnd = "Zel-Cache-End"; // the last answer to a cache request

struct BusMsgAccess {
    // Takes the NATS message: the result views its bytes and frees it with itself.
    static CBusMsg* FromNats(natsMsg* nm);
    static void SetReply(CBusMsg& msg, bool reply) { msg.m_reply = reply; }
    static void SetTopic(CBusMsg& msg, std::string topic) { msg.m_topic = std::move(topic); }
    static const std::string& Topic(const CBusMsg& msg) { return msg.m_topic; }
    static const std::string& ReplySubject(const CBusMsg& msg) { return msg.m_replyTo; }
    // Publishes msg to subject; extra is one more header (name, value) or null.
    static natsStatus Publish(natsConnection* nc, const CBusMsg& msg, const std::string& subject,
                              const char* reply, const char* extraName = nullptr,
                              const std::string& extraValue = {});
};
