#include "TraceRun.h"

#include "NameLookup.h"
#include "icmp/IcmpEcho.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>

namespace {

constexpr const char* kNoAddress = "Unknown Address";

std::string Dotted(uint32_t address) {
    if (address == 0) return kNoAddress;
    in_addr where{};
    where.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &where, text, sizeof text) ? text : kNoAddress;
}

template <class... Args> std::string Format(const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace

std::string MakeEchoData(int size) {
    std::string data(static_cast<size_t>(std::clamp(size, 0, PingRequest::kMaxData)), ' ');
    for (size_t k = 0; k < data.size(); ++k)
        data[k] = static_cast<char>(' ' + k % 95);
    return data;
}

void RunTrace(PingRequest& request, icmp::IIcmpEcho& echo, const INameLookup& names,
              const std::atomic<int>& interrupt, const TraceLine& line) {
    if (!echo.Open()) {
        line("Ping: Error - ICMP Open Failed");
        return;
    }
    const std::string& target = request.target;
    uint32_t destination = 0;
    in_addr parsed{};
    if (::inet_pton(AF_INET, target.c_str(), &parsed) == 1)
        destination = parsed.s_addr;
    else if (!target.empty())
        destination = names.Resolve(target);
    const std::string address = Dotted(destination);

    if (request.timeout == 0) request.timeout = PingRequest::kDefaultTimeout;
    if (request.maxHops == 0) request.maxHops = PingRequest::kDefaultHops;
    const unsigned hops = static_cast<unsigned>(request.maxHops);
    const unsigned size = static_cast<unsigned>(request.dataSize);

    std::string host;
    if (!request.resolveNames)
        line(Format("Tracing: %s TTL %u Size %u", target.c_str(), hops, size));
    else if (destination != 0 && names.HostName(destination, host))
        line(Format("Tracing: %s [%s] TTL %u Size %u", host.c_str(), address.c_str(), hops, size));
    else
        line(Format("Tracing: %s [Unkown] TTL %u Size %u", target.c_str(), hops, size));

    const std::string data = MakeEchoData(request.dataSize);
    for (unsigned hop = 1; hop <= hops; ++hop) {
        for (unsigned probe = 1; probe <= 3; ++probe) {
            if (interrupt.load()) {
                line("Ping Interrupted!");
                echo.Close();
                return;
            }
            const auto start = std::chrono::steady_clock::now();
            const icmp::IcmpReply reply =
                echo.Echo(destination, static_cast<int>(hop), data, static_cast<unsigned>(request.timeout));
            const auto waited = static_cast<unsigned long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
            if (reply.status > 11022) {
                line(Format("Ping: Error - Status = %ld", reply.status));
                echo.Close();
                return;
            }
            std::string text = Format("    TTL = %u Probe = %u ", hop, probe);
            const std::string from = Dotted(reply.address);
            std::string name;
            if (!request.resolveNames)
                text += Format("from %s ", from.c_str());
            else if (reply.address != 0 && names.HostName(reply.address, name))
                text += Format("from %s [%s] ", name.c_str(), from.c_str());
            else
                text += Format("from %s [Unkown] ", from.c_str());
            if (reply.status == icmp::IP_SUCCESS || reply.status == icmp::IP_TTL_EXPIRED_TRANSIT)
                text += Format("Time %ld ms ", static_cast<long>(reply.roundTripMs));
            else
                text += Format("Time %lu ms Timed Out", waited);
            line(text);
            if (hop >= 2 && probe == 3 && reply.address == destination) {
                echo.Close();
                return;
            }
        }
    }
    echo.Close();
}
