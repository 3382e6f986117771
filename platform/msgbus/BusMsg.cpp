/*
 * Holds one message and converts it to and from its NATS form. An outgoing message copies its
 * attachment into m_owned, and Publish sends it bare when it can, else with headers for the
 * attachment kind, the correlation id and one extra. An incoming one goes through Fill, which
 * reads the same headers back and points m_data into the NATS message, kept in m_received until
 * the destructor. So m_data refers to one of two owners, and pointers from the getters last only
 * as long as the message and its attachment.
 */
#include "msgbus/BusMsg.h"

#include "BusError.h"
#include "BusNats.h"
#include "msgbus/BusTopic.h"

#include <cstring>
#include <new>

CBusMsg* CBusMsg::Alloc() {
    return new (std::nothrow) CBusMsg;
}

void CBusMsg::Free(CBusMsg* msg) {
    delete msg;
}

CBusMsg::~CBusMsg() {
    if (m_received) natsMsg_Destroy(static_cast<natsMsg*>(m_received));
}

// Only emptiness and length are checked here; the topic's form and wildcards are checked when the
// message is sent.
int CBusMsg::SetDestination(std::string_view topic) {
    if (topic.empty()) return BusError(kBusFail, BusSubCode::InvalidTopic, "empty topic");
    if (topic.size() > kBusMaxTopicLength)
        return BusError(kBusFail, BusSubCode::TopicTooLarge, "topic longer than 250 bytes");
    m_topic.assign(topic);
    return kBusOk;
}

int CBusMsg::GetDestination(std::string& topic) const {
    if (m_topic.empty()) return BusError(kBusNotFound, BusSubCode::NotFound, "message has no destination");
    topic = m_topic;
    return kBusOk;
}

int CBusMsg::SetBinaryAttachment(const void* data, size_t length) {
    // Null with length 0 is accepted and gives an empty Binary attachment. It travels without an
    // attachment header, so Fill on the other side reports None.
    if (!data && length) return BusError(kBusFail, BusSubCode::ParamNull, "no attachment data");
    m_owned.assign(static_cast<const char*>(data), length);
    m_data = m_owned.data();
    m_length = length;
    m_attachment = Attachment::Binary;
    return kBusOk;
}

int CBusMsg::SetBinaryAttachmentString(std::string_view text) {
    // Cannot fail: a view with a non-zero size has data. The kind is set afterwards because this
    // call sets Binary.
    SetBinaryAttachment(text.data(), text.size());
    m_attachment = Attachment::Text;
    return kBusOk;
}

int CBusMsg::SetBinaryAttachmentContainer(const CBusContainer& map) {
    if (!map.IsValid() || !map.IsMap())
        return BusError(kBusFail, BusSubCode::ParamOutOfRange, "attachment is not a map");
    const std::string_view bytes = map.Bytes();
    SetBinaryAttachment(bytes.data(), bytes.size());
    m_attachment = Attachment::Map;
    return kBusOk;
}

int CBusMsg::GetBinaryAttachmentPtr(const void*& data, size_t& length) const {
    if (m_attachment == Attachment::None)
        return BusError(kBusNotFound, BusSubCode::NotFound, "message has no attachment");
    data = m_data;
    length = m_length;
    return kBusOk;
}

int CBusMsg::GetBinaryAttachmentString(std::string_view& text) const {
    if (m_attachment != Attachment::Text)
        return BusError(kBusNotFound, BusSubCode::NotFound, "message has no text attachment");
    text = {m_data, m_length};
    return kBusOk;
}

int CBusMsg::GetBinaryAttachmentMap(CBusContainer& map) const {
    if (m_attachment != Attachment::Map)
        return BusError(kBusNotFound, BusSubCode::NotFound, "message has no map attachment");
    if (CBusContainer::Open(map, {m_data, m_length}) != kBusOk || !map.IsMap())
        return BusError(kBusFail, BusSubCode::InvalidData, "map attachment is damaged");
    return kBusOk;
}

int CBusMsg::SetCorrelationId(std::string_view id) {
    // A header value cannot carry line breaks.
    if (id.find_first_of("\r\n") != std::string_view::npos)
        return BusError(kBusFail, BusSubCode::ParamOutOfRange, "correlation id with a line break");
    m_correlationId.assign(id);
    // Set even for an empty id, which is thus sent as a header and differs from having none.
    m_hasCorrelationId = true;
    return kBusOk;
}

int CBusMsg::GetCorrelationId(std::string& id) const {
    if (!m_hasCorrelationId)
        return BusError(kBusNotFound, BusSubCode::NotFound, "message has no correlation id");
    id = m_correlationId;
    return kBusOk;
}

// Takes nm in any case: if no message can be allocated, nm is destroyed here.
CBusMsg* BusMsgAccess::FromNats(natsMsg* nm) {
    CBusMsg* msg = CBusMsg::Alloc();
    if (!msg) {
        natsMsg_Destroy(nm);
        return nullptr;
    }
    Fill(*msg, nm);
    return msg;
}

// Expects a fresh or reset message. Fields whose header is absent are not touched, so an old
// correlation id or cache topic would stay, and an old m_received would leak.
void BusMsgAccess::Fill(CBusMsg& target, natsMsg* nm) {
    CBusMsg* msg = &target;
    msg->m_received = nm;
    msg->m_topic = CBusTopic::FromSubject(natsMsg_GetSubject(nm));
    msg->m_data = natsMsg_GetData(nm);
    msg->m_length = static_cast<size_t>(natsMsg_GetDataLength(nm));
    msg->m_attachment = CBusMsg::Attachment::Binary;
    if (const char* reply = natsMsg_GetReply(nm)) msg->m_replyTo = reply;

    const char* value = nullptr;
    // An unknown value leaves Binary. The length is looked at only without this header, so an
    // empty text stays a Text attachment.
    if (natsMsgHeader_Get(nm, kHeaderAttachment, &value) == NATS_OK) {
        if (std::strcmp(value, "text") == 0)
            msg->m_attachment = CBusMsg::Attachment::Text;
        else if (std::strcmp(value, "map") == 0)
            msg->m_attachment = CBusMsg::Attachment::Map;
    } else if (msg->m_length == 0) {
        msg->m_attachment = CBusMsg::Attachment::None;
    }
    if (natsMsgHeader_Get(nm, kHeaderCorrelation, &value) == NATS_OK) {
        msg->m_correlationId = value;
        msg->m_hasCorrelationId = true;
    }
    if (natsMsgHeader_Get(nm, kHeaderCacheTopic, &value) == NATS_OK) msg->m_cacheTopic = value;
}

natsStatus BusMsgAccess::Publish(natsConnection* nc, const CBusMsg& msg, const std::string& subject,
                                 const char* reply, const char* extraName, const std::string& extraValue) {
    // Example: 8 binary bytes without a correlation id go out bare; the text "hi" needs the
    // attachment header, since without it the receiver would see Binary.
    const bool plain =
        (msg.m_attachment == CBusMsg::Attachment::Binary || msg.m_attachment == CBusMsg::Attachment::None) &&
        !msg.m_hasCorrelationId && !extraName;
    // Quotes carry no headers: the common case stays as cheap as a bare publish.
    if (plain) {
        return reply
                   ? natsConnection_PublishRequest(nc, subject.c_str(), reply, msg.m_data,
                                                   static_cast<int>(msg.m_length))
                   : natsConnection_Publish(nc, subject.c_str(), msg.m_data, static_cast<int>(msg.m_length));
    }
    natsMsg* nm = nullptr;
    // natsMsg_Create copies the data, and publishing leaves nm with the caller, so it is destroyed
    // below whether or not a step failed. After a failure s skips the remaining steps and is
    // returned.
    natsStatus s = natsMsg_Create(&nm, subject.c_str(), reply, msg.m_data, static_cast<int>(msg.m_length));
    if (s == NATS_OK && msg.m_attachment == CBusMsg::Attachment::Text)
        s = natsMsgHeader_Set(nm, kHeaderAttachment, "text");
    if (s == NATS_OK && msg.m_attachment == CBusMsg::Attachment::Map)
        s = natsMsgHeader_Set(nm, kHeaderAttachment, "map");
    if (s == NATS_OK && msg.m_hasCorrelationId)
        s = natsMsgHeader_Set(nm, kHeaderCorrelation, msg.m_correlationId.c_str());
    if (s == NATS_OK && extraName) s = natsMsgHeader_Set(nm, extraName, extraValue.c_str());
    if (s == NATS_OK) s = natsConnection_PublishMsg(nc, nm);
    natsMsg_Destroy(nm);
    return s;
}
