#pragma once
// A session's own state (inside the layer only).

#include "BusInternal.h"

#include <map>
#include <string>

struct CBusSession::Impl {
    std::shared_ptr<BusSessionShared> shared;
    BusSessionCallbacks callbacks;
    std::map<std::string, std::string> properties;
    std::string clientName;
    std::string replyTopic;
    int connectTimeoutMs = 30000;
    int reconnectRetries = 7;
    int keepAliveMs = 30000;
    int keepAliveLimit = 3;
    bool destroyed = false;

    std::mutex subsMutex;                                   // subscribe and unsubscribe from several threads
    std::map<std::string, natsSubscription*> subscriptions; // by subject
    natsSubscription* inboxSub = nullptr;
    natsSubscription* inboxTokenSub = nullptr;
};
