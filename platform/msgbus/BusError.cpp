/*
 * Keeps the details of the last failed call in a per-thread record and turns sub codes and events
 * into text. A failing method ends with BusError, which overwrites the record and passes its
 * result through; the caller then reads the record on the same thread. The record stays until the
 * next failure or a reset, so it means something only after a call has reported failure.
 */
#include "BusError.h"

namespace {
// One per thread: a failure inside a callback on the context thread does not disturb the record of
// a thread that is sending.
thread_local BusErrorInfo t_lastError;
}

int BusError(int result, BusSubCode subCode, std::string text, int responseCode) {
    t_lastError.subCode = subCode;
    t_lastError.responseCode = responseCode;
    t_lastError.errorText = std::move(text);
    return result;
}

// The reference is to the live record, so the next BusError on this thread changes what it shows;
// copy it to keep it, as Connect does.
const BusErrorInfo& BusGetLastErrorInfo() {
    return t_lastError;
}

void BusResetLastErrorInfo() {
    t_lastError = BusErrorInfo{};
}

const char* BusSubCodeToString(BusSubCode subCode) {
    // No default label, so a compiler can warn when a new enumerator lacks a text; a value outside
    // the enum reaches the last return.
    switch (subCode) {
    case BusSubCode::Ok:
        return "OK";
    case BusSubCode::ParamNull:
        return "Parameter Null Pointer";
    case BusSubCode::ParamOutOfRange:
        return "Parameter Out Of Range";
    case BusSubCode::UnknownProperty:
        return "Unknown Property";
    case BusSubCode::TopicTooLarge:
        return "Topic Too Large";
    case BusSubCode::InvalidTopic:
        return "Invalid Topic";
    case BusSubCode::InsufficientSpace:
        return "Insufficient Space";
    case BusSubCode::ContainerClosed:
        return "Container Closed";
    case BusSubCode::TypeMismatch:
        return "Type Mismatch";
    case BusSubCode::NotFound:
        return "Not Found";
    case BusSubCode::Timeout:
        return "Timeout";
    case BusSubCode::NotConnected:
        return "Not Connected";
    case BusSubCode::ConnectFailed:
        return "Connect Failed";
    case BusSubCode::PermissionDenied:
        return "Permission Denied";
    case BusSubCode::InvalidData:
        return "Invalid Data";
    case BusSubCode::Internal:
        return "Internal Error";
    }
    return "Unknown Sub Code";
}

const char* BusEventToString(int event) {
    switch (event) {
    case kBusEventUpNotice:
        return "Session up";
    case kBusEventDownError:
        return "Session down";
    case kBusEventConnectFailed:
        return "Session connect failed";
    case kBusEventRejectedMsg:
        return "Rejected message";
    case kBusEventSubscriptionError:
        return "Subscription error";
    case kBusEventMsgTooBig:
        return "Message too big";
    case kBusEventAcknowledgement:
        return "Acknowledgement";
    case kBusEventUnsubscribeError:
        return "Unsubscribe error";
    case kBusEventUnsubscribeOk:
        return "Unsubscribe ok";
    case kBusEventCanSend:
        return "Can send";
    case kBusEventReconnecting:
        return "Reconnecting";
    case kBusEventReconnected:
        return "Reconnected";
    case kBusEventProvisionError:
        return "Provision error";
    case kBusEventProvisionOk:
        return "Provision ok";
    case kBusEventSubscriptionOk:
        return "Subscription ok";
    default:
        return "Unrecognized event";
    }
}
