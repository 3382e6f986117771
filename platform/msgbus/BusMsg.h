#pragma once
// One bus message: a destination topic, an attachment (binary bytes, a text or a typed map), a
// correlation id and, for a received message, whether it is a reply. Messages are made with
// Alloc and given back with Free; a received message views the bytes that arrived, without a copy.

#include "msgbus/BusContainer.h"
#include "msgbus/MsgBusExport.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class ZEL_MSGBUS_API CBusMsg {
public:
    enum class Attachment : uint8_t { None, Binary, Text, Map };

    // Null only when memory runs out.
    static CBusMsg* Alloc();
    // Null is ignored.
    static void Free(CBusMsg* msg);

    CBusMsg(const CBusMsg&) = delete;
    CBusMsg& operator=(const CBusMsg&) = delete;

    // A topic of at most 250 bytes.
    int SetDestination(std::string_view topic);
    int GetDestination(std::string& topic) const;

    // The attachment is copied; each setter replaces what was there.
    int SetBinaryAttachment(const void* data, size_t length);
    int SetBinaryAttachmentString(std::string_view text);
    int SetBinaryAttachmentContainer(const CBusContainer& map);
    // Any attachment's bytes, in place.
    int GetBinaryAttachmentPtr(const void*& data, size_t& length) const;
    // A text attachment (kBusNotFound for binary bytes or a map).
    int GetBinaryAttachmentString(std::string_view& text) const;
    // A map attachment, as a read-only view over the message's bytes (kBusNotFound otherwise).
    int GetBinaryAttachmentMap(CBusContainer& map) const;
    Attachment AttachmentKind() const { return m_attachment; }

    bool IsReplyMsg() const { return m_reply; }
    int SetCorrelationId(std::string_view id);
    int GetCorrelationId(std::string& id) const;

    // For services: a received request's private reply subject, and the topic a cache request names.
    bool HasReplyTo() const { return !m_replyTo.empty(); }
    // The NATS subject that reply goes to: a service tells its requester by it, since the
    // server's rights decide who may read that subject.
    const std::string& ReplySubject() const { return m_replyTo; }
    const std::string& CacheTopic() const { return m_cacheTopic; }

private:
    friend struct BusMsgAccess;
    CBusMsg() = default;
    ~CBusMsg();

    std::string m_topic;
    std::string m_correlationId;
    std::string m_owned; // attachment bytes set on this side
    const char* m_data = nullptr;
    size_t m_length = 0;
    Attachment m_attachment = Attachment::None;
    bool m_hasCorrelationId = false;
    bool m_reply = false;
    std::string m_replyTo;
    std::string m_cacheTopic;
    void* m_received = nullptr; // the transport's message that m_data points into
};

struct BusMsgDeleter {
    void operator()(CBusMsg* msg) const { CBusMsg::Free(msg); }
};
using BusMsgPtr = std::unique_ptr<CBusMsg, BusMsgDeleter>;
