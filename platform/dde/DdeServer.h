#pragma once
// A DDE service of this user: one local socket per service name in the runtime folder, held by
// one process at a time through the service's instance lock. Clients connect with a topic, then
// ask for items once (request) or open hot links on them (advise); the server's handler, called
// on the UI thread, decides every answer. Names and values are UTF-8; format "TEXT" only.

#include "dde/DdeApi.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace dde {

// One conversation: a client connection and its topic.
using ConvId = uint64_t;

class IDdeHandler {
public:
    virtual ~IDdeHandler() = default;
    // A client asks for the service with a topic; false refuses the conversation.
    virtual bool OnConnect(const std::string& service, const std::string& topic) = 0;
    virtual bool OnAdviseStart(ConvId conv, const std::string& topic, const std::string& item) = 0;
    // Also called once for every live link of a conversation whose client went away.
    virtual bool OnAdviseStop(ConvId conv, const std::string& topic, const std::string& item) = 0;
    // The value of a one-time request; nothing: no data.
    virtual std::optional<std::string> OnRequest(ConvId conv, const std::string& topic, const std::string& item) = 0;
    // The value for one hot link after PostAdvise; nothing sends no data to that link.
    virtual std::optional<std::string> OnAdviseRequest(ConvId conv, const std::string& topic,
                                                       const std::string& item) = 0;
    // The service stopped: every conversation has ended without advise stops.
    virtual void OnUnregister(const std::string& service) = 0;
};

class ZEL_DDE_API CDdeServer {
public:
    enum class Outcome { Registered, Busy, Failed };

    explicit CDdeServer(IDdeHandler& handler);
    // Unregisters the service, if registered.
    ~CDdeServer();
    CDdeServer(const CDdeServer&) = delete;
    CDdeServer& operator=(const CDdeServer&) = delete;

    // Busy: another process serves that name; Failed: no safe runtime folder or no socket.
    // Names compare without regard to case, as DDE's do.
    Outcome RegisterService(const std::string& name);
    // Ends every conversation (the clients are told), removes the socket and gives the name
    // back, then reports OnUnregister. Nothing happens when no service is registered.
    void UnregisterService();
    bool IsRegistered() const;
    const std::string& GetService() const;

    // Asks OnAdviseRequest once for every live link on (topic, item) and queues each value to
    // its client before returning. Topics and items match without regard to case, as DDE names.
    void PostAdvise(const std::string& topic, const std::string& item);

    // Where a service's socket lies (empty without a safe runtime folder).
    static std::string SocketPath(const std::string& service);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace dde
