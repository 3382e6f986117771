#pragma once
// ICMP echo with a chosen time-to-live, for the trace-route tool. The statuses keep the numbers
// of the platform's ICMP helper that the tool's lines rely on. The layer is an interface so that
// the tool can be driven by a fake one.

#include <cstdint>
#include <memory>
#include <string>

namespace icmp {

enum IcmpStatus : long {
    IP_SUCCESS = 0,
    IP_DEST_NET_UNREACHABLE = 11002,
    IP_DEST_HOST_UNREACHABLE = 11003,
    IP_DEST_PROT_UNREACHABLE = 11004,
    IP_DEST_PORT_UNREACHABLE = 11005,
    IP_REQ_TIMED_OUT = 11010,
    IP_TTL_EXPIRED_TRANSIT = 11013,
    IP_BAD_DESTINATION = 11018,
    IP_GENERAL_FAILURE = 11050,
};

struct IcmpReply {
    uint32_t address = 0; // the replying host, in network byte order; 0 when none replied
    long status = IP_GENERAL_FAILURE;
    unsigned long roundTripMs = 0;
};

class IIcmpEcho {
public:
    virtual ~IIcmpEcho() = default;
    // Opens the ICMP socket of one trace; false when none can be had.
    virtual bool Open() = 0;
    // One echo request to destination (network byte order) with the time-to-live and data,
    // waiting at most timeoutMs for its answer.
    virtual IcmpReply Echo(uint32_t destination, int ttl, const std::string& data, unsigned timeoutMs) = 0;
    virtual void Close() = 0;
};

// True when this process may open an ICMP socket: an unprivileged datagram socket where
// net.ipv4.ping_group_range admits the user's group, else a raw socket (root or CAP_NET_RAW).
bool IcmpAvailable();
// The layer over the system's sockets.
std::unique_ptr<IIcmpEcho> MakeIcmpEcho();

} // namespace icmp
