#pragma once
// The demo bus services on one session of the service user: the code lists ("SUB/"), the
// last-value cache (fed by the snapshot topics it hears, asked on "_CACHE.<name>") and the JSON
// services ("REQ/HTS"). Requests are answered only on the private reply subject of a demo user
// (see Requester.h). JSON requests are answered on a worker thread of their own, so that a long
// price history never holds up the code lists and the cache.

#include "CodeLists.h"
#include "JsonServices.h"
#include "ValueCache.h"
#include "msgbus/BusSession.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CBusServices {
public:
    CBusServices(const CDemoMarket& market, DemoClock clock);
    ~CBusServices();
    CBusServices(const CBusServices&) = delete;
    CBusServices& operator=(const CBusServices&) = delete;

    // Connects to host ("127.0.0.1:port") as the service user and subscribes; false with the
    // reason in error. The password is wiped once the session has it.
    bool Start(const std::string& host, std::string& password, std::string& error);
    void Stop();
    // Sends a binary message on a topic of the quote families; false without a session.
    bool Publish(const std::string& topic, const std::string& payload);
    // Sends a typed map on a topic of the map families; the snapshot topics also go to the cache.
    bool PublishMap(const std::string& topic, const CBusContainer& map);
    const CCodeLists& CodeLists() const { return m_codeLists; }
    // Before Start: the sessions' code lists are kept in that file across restarts.
    void KeepCodeListsIn(const std::string& file) { m_codeLists.KeepIn(file); }

    // JSON requests waiting beyond this count are dropped unanswered.
    static constexpr size_t kMaxQueued = 1000;

private:
    static int OnMsg(CBusSession* session, CBusMsg* msg, void* user);
    int Receive(CBusMsg* msg);
    void AnswerCache(const CBusMsg& request);
    void AnswerJson(const CBusMsg& request);
    void Work();

    CCodeLists m_codeLists;
    CValueCache m_cache;
    CJsonServices m_json;
    std::string m_cacheTopic;

    CBusContext m_context;
    std::unique_ptr<CBusSession> m_session;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<CBusMsg*> m_queue;
    bool m_stop = false;
    std::thread m_worker;
};
