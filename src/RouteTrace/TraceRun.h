#pragma once
// One trace: echo requests with a time-to-live growing from 1, three probes a hop, one line per
// probe. It ends at the hop limit, at an error status, when interrupted, or after probe 3 of a
// hop of 2 or more that the destination itself answered.

#include "PingRequest.h"

#include <atomic>
#include <functional>
#include <string>

namespace icmp {
class IIcmpEcho;
}
class INameLookup;

using TraceLine = std::function<void(const std::string&)>;

// The echo data: size bytes counting up from the blank to the tilde and round again.
std::string MakeEchoData(int size);
void RunTrace(PingRequest& request, icmp::IIcmpEcho& echo, const INameLookup& names,
              const std::atomic<int>& interrupt, const TraceLine& line);
