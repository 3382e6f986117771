#pragma once
// Results, error information and session events of the message-bus layer.

#include "msgbus/MsgBusExport.h"

#include <string>

// Results of the layer's calls.
constexpr int kBusOk = 0;
constexpr int kBusFail = -1;
constexpr int kBusNotFound = 1;    // no such field, property or attachment
constexpr int kBusEndOfStream = 2; // a container read past its last field
constexpr int kBusIncomplete = 3;  // a waiting request had no reply in time
constexpr int kBusNotReady = 4;    // the session is not connected

// Why the last call on this thread failed.
enum class BusSubCode {
    Ok,
    ParamNull,
    ParamOutOfRange,
    UnknownProperty,
    TopicTooLarge,
    InvalidTopic,
    InsufficientSpace,
    ContainerClosed,
    TypeMismatch,
    NotFound,
    Timeout,
    NotConnected,
    ConnectFailed,
    PermissionDenied,
    InvalidData,
    Internal,
};

struct BusErrorInfo {
    BusSubCode subCode = BusSubCode::Ok;
    int responseCode = 0; // the server's answer where there is one, else 0
    std::string errorText;
};

// Session events, as numbered for the event callback.
enum BusSessionEvent : int {
    kBusEventUpNotice = 0,
    kBusEventDownError = 1,
    kBusEventConnectFailed = 2,
    kBusEventRejectedMsg = 3,
    kBusEventSubscriptionError = 4,
    kBusEventMsgTooBig = 5,
    kBusEventAcknowledgement = 6,
    kBusEventUnsubscribeError = 9,
    kBusEventUnsubscribeOk = 10,
    kBusEventCanSend = 11,
    kBusEventReconnecting = 12,
    kBusEventReconnected = 13,
    kBusEventProvisionError = 14,
    kBusEventProvisionOk = 15,
    kBusEventSubscriptionOk = 16,
};

struct BusEventInfo {
    int event = kBusEventUpNotice;
    int responseCode = 0;
    std::string info; // the topic or the server's text; never a password
};

ZEL_MSGBUS_API const char* BusEventToString(int event);
ZEL_MSGBUS_API const char* BusSubCodeToString(BusSubCode subCode);
// The error information of the last failed call made on this thread.
ZEL_MSGBUS_API const BusErrorInfo& BusGetLastErrorInfo();
ZEL_MSGBUS_API void BusResetLastErrorInfo();
