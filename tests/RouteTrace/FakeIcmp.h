#pragma once
// A scripted network for the trace: the destination answers from a given hop on, the routers
// before it answer "time exceeded" from 10.0.0.<hop>, chosen hops stay silent, and one hop may
// answer with a chosen status. It records the destinations and time-to-lives it was asked for.

#include "RouteTrace/NameLookup.h"
#include "icmp/IcmpEcho.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

inline uint32_t Address(const char* dotted) {
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return address.s_addr;
}

struct FakeNetwork {
    uint32_t destination = Address("192.0.2.9");
    unsigned reachedAt = 5;
    std::set<int> silentHops;
    std::map<int, long> statusAt;
    bool openFails = false;
    int silentWaitMs = 20;
    std::atomic<bool> open{true}; // probes wait while it is false
    std::vector<std::pair<uint32_t, int>> probes;
    int opened = 0;
    int closed = 0;
};

class FakeIcmp : public icmp::IIcmpEcho {
public:
    explicit FakeIcmp(FakeNetwork& network) : m_net(network) {}
    bool Open() override {
        ++m_net.opened;
        return !m_net.openFails;
    }
    void Close() override { ++m_net.closed; }
    icmp::IcmpReply Echo(uint32_t destination, int ttl, const std::string&, unsigned) override {
        while (!m_net.open.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_net.probes.emplace_back(destination, ttl);
        icmp::IcmpReply reply;
        if (auto status = m_net.statusAt.find(ttl); status != m_net.statusAt.end()) {
            reply.status = status->second;
            return reply;
        }
        if (m_net.silentHops.count(ttl) || destination != m_net.destination) {
            std::this_thread::sleep_for(std::chrono::milliseconds(m_net.silentWaitMs));
            reply.status = icmp::IP_REQ_TIMED_OUT;
            return reply;
        }
        reply.roundTripMs = static_cast<unsigned long>(ttl);
        if (static_cast<unsigned>(ttl) >= m_net.reachedAt) {
            reply.address = destination;
            reply.status = icmp::IP_SUCCESS;
        } else {
            reply.address = Address(("10.0.0." + std::to_string(ttl)).c_str());
            reply.status = icmp::IP_TTL_EXPIRED_TRANSIT;
        }
        return reply;
    }

private:
    FakeNetwork& m_net;
};

// Names: "target.example" is the destination, 10.0.0.2 is "gw2.example"; nothing else has one.
class FakeNames : public INameLookup {
public:
    explicit FakeNames(std::vector<std::string>* asked = nullptr) : m_asked(asked) {}
    uint32_t Resolve(const std::string& name) const override {
        if (m_asked) m_asked->push_back(name);
        return name == "target.example" ? Address("192.0.2.9") : 0;
    }
    bool HostName(uint32_t address, std::string& name) const override {
        if (address == Address("192.0.2.9")) name = "target.example";
        else if (address == Address("10.0.0.2")) name = "gw2.example";
        else return false;
        return true;
    }

private:
    std::vector<std::string>* m_asked;
};
