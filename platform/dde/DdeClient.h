#pragma once
// One client conversation with a DDE service of this user: connect with a topic, then requests,
// hot links and the values they bring. Every call waits with the event loop running (a server
// in the same process keeps answering) and gives up after its time limit.

#include "dde/DdeApi.h"

#include <memory>
#include <string>

namespace dde {

class ZEL_DDE_API CDdeClient {
public:
    enum class Result {
        Ok,
        NoService,  // nobody serves that name
        Refused,    // the server said no (or gave no data)
        TimedOut,
        Closed,     // the conversation ended (the service stopped)
    };

    CDdeClient();
    ~CDdeClient();
    CDdeClient(const CDdeClient&) = delete;
    CDdeClient& operator=(const CDdeClient&) = delete;

    Result Connect(const std::string& service, const std::string& topic, int timeoutMs);
    Result StartAdvise(const std::string& item, int timeoutMs, const std::string& format = "TEXT");
    Result StopAdvise(const std::string& item, int timeoutMs, const std::string& format = "TEXT");
    Result Request(const std::string& item, std::string& value, int timeoutMs, const std::string& format = "TEXT");
    // The next value of a hot link, in the order they came.
    Result NextAdvise(std::string& item, std::string& value, int timeoutMs);
    // The reason the server gave with its last refusal.
    const std::string& GetReason() const;
    void Disconnect();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace dde
