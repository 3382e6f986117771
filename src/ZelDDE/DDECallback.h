#pragma once
// The DDE server proper: answers the conversations of the service "ZELDDE". Keeps the advise
// counts and asks the manager to start a topic at every advise start and to stop it when its
// last link ends. Names and values are UTF-8 on the wire and Big5 inside.

#include "dde/DdeServer.h"

#include <string>
#include <string_view>

class CTRQueryItem;
class CZelDDEState;

// The manager side of a topic's life.
class IDdeTopicTarget {
public:
    virtual ~IDdeTopicTarget() = default;
    // Loads the topic's query copy and sends its request (every advise start).
    virtual void OnTopicStart(const std::string& topic) = 0;
    // Unregisters the topic's real-time keys (its last link ended).
    virtual void OnTopicStop(const std::string& topic) = 0;
};

class CDDECallback : public dde::IDdeHandler {
public:
    static constexpr const char* kService = "ZELDDE";

    CDDECallback(CZelDDEState& state, IDdeTopicTarget& target) : m_state(state), m_target(target) {}

    bool OnConnect(const std::string& service, const std::string& topic) override;
    bool OnAdviseStart(dde::ConvId conv, const std::string& topic, const std::string& item) override;
    bool OnAdviseStop(dde::ConvId conv, const std::string& topic, const std::string& item) override;
    std::optional<std::string> OnRequest(dde::ConvId conv, const std::string& topic, const std::string& item) override;
    std::optional<std::string> OnAdviseRequest(dde::ConvId conv, const std::string& topic,
                                               const std::string& item) override;
    // Our own service stopped: every topic is stopped and both tables emptied.
    void OnUnregister(const std::string& service) override;

    // The output item of a topic that has a hot link on item and a query copy; null otherwise.
    // Both in Big5.
    CTRQueryItem* FindTopicItem(const std::string& topic, const std::string& item);

    // A value the manager is posting, with the wire names it posts it under: links on exactly
    // those names are answered with it, without looking the item up again for each link.
    struct CPosting {
        std::string_view topic;
        std::string item, value;
    };
    void SetPosting(const CPosting* posting) { m_pPosting = posting; }

private:
    bool AdviseStart(const std::string& topic, const std::string& item);
    bool AdviseStop(const std::string& topic, const std::string& item);
    std::optional<std::string> ItemValue(const std::string& topic, const std::string& item);

    CZelDDEState& m_state;
    IDdeTopicTarget& m_target;
    const CPosting* m_pPosting = nullptr;
};
