/*
 * Sends ICMP echo requests with a chosen time-to-live, one at a time, and waits for the echo reply
 * or the router's error that answers each. Open comes first and settles which kind of socket is
 * used; m_bRaw then decides how answers are read. Echo builds and sends the packet, then polls
 * until its deadline, passing what arrives to ReadError (the datagram socket's error queue) or
 * ReadReply (ordinary packets, and errors too on a raw socket). Both accept only a message with
 * the current sequence number, so a late answer to an earlier request is dropped and the wait goes
 * on.
 */
#include "IcmpEcho.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace icmp {
namespace {

constexpr uint8_t kEchoReply = 0;
constexpr uint8_t kUnreachable = 3;
constexpr uint8_t kEchoRequest = 8;
constexpr uint8_t kTimeExceeded = 11;
constexpr size_t kHeader = 8;
constexpr size_t kReceiveBuffer = 8228 + 60;

// The Internet checksum: big-endian 16-bit words are added and the sum is inverted. An odd last
// byte counts as the high half of a word. The bytes 08 00 00 00 12 34 00 01 add up to 0x1a35,
// which gives 0xe5ca.
uint16_t Checksum(const uint8_t* data, size_t size) {
    uint32_t sum = 0;
    for (size_t k = 0; k + 1 < size; k += 2)
        sum += static_cast<uint32_t>(data[k] << 8 | data[k + 1]);
    if (size % 2) sum += static_cast<uint32_t>(data[size - 1] << 8);
    // Carries above 16 bits are added back in. This needs a loop because the folding can carry
    // again: 0x1ffff becomes 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

uint16_t Read16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] << 8 | at[1]);
}

long UnreachableStatus(int code) {
    switch (code) {
    case 0:
        return IP_DEST_NET_UNREACHABLE;
    case 2:
        return IP_DEST_PROT_UNREACHABLE;
    case 3:
        return IP_DEST_PORT_UNREACHABLE;
    // Code 1 is the host itself; the remaining codes, such as 13, are reported as an unreachable
    // host as well.
    default:
        return IP_DEST_HOST_UNREACHABLE;
    }
}

// The unprivileged datagram socket where allowed, else a raw one; -1 when neither.
int OpenSocket(bool& raw) {
    int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw = socket < 0;
    if (raw) socket = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    return socket;
}

class CSocketEcho : public IIcmpEcho {
public:
    ~CSocketEcho() override { Close(); }

    bool Open() override {
        Close();
        m_socket = OpenSocket(m_bRaw);
        if (m_socket < 0) return false;
        // A datagram socket reports "time exceeded" and "unreachable" through its error queue.
        const int on = 1;
        if (!m_bRaw) ::setsockopt(m_socket, SOL_IP, IP_RECVERR, &on, sizeof on);
        // The low 16 bits of the process id: 70000 becomes 4464. A raw socket sees ICMP traffic
        // meant for other processes too, and this id helps to tell our answers apart.
        m_id = static_cast<uint16_t>(::getpid());
        return true;
    }

    void Close() override {
        if (m_socket >= 0) ::close(m_socket);
        // With -1 here a second Close does nothing, and Echo returns its default reply instead of
        // using a closed descriptor.
        m_socket = -1;
    }

    IcmpReply Echo(uint32_t destination, int ttl, const std::string& data, unsigned timeoutMs) override {
        IcmpReply reply;
        if (m_socket < 0) return reply;
        // 0.0.0.0 would reach this machine: a destination that did not resolve goes nowhere.
        if (destination == 0) {
            reply.status = IP_BAD_DESTINATION;
            return reply;
        }
        // A time-to-live the system refuses, such as 256, sends nothing and leaves the reply at
        // its initial IP_GENERAL_FAILURE.
        if (::setsockopt(m_socket, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) != 0) return reply;
        // Each request gets a new number, which is what ReadReply and ReadError match on. It wraps
        // from 65535 to 0.
        const uint16_t sequence = ++m_sequence;
        std::vector<uint8_t> packet(kHeader + data.size());
        packet[0] = kEchoRequest;
        packet[4] = static_cast<uint8_t>(m_id >> 8);
        packet[5] = static_cast<uint8_t>(m_id);
        packet[6] = static_cast<uint8_t>(sequence >> 8);
        packet[7] = static_cast<uint8_t>(sequence);
        std::memcpy(packet.data() + kHeader, data.data(), data.size());
        // Must come after all other bytes are set, and while bytes 2 and 3 still hold the zeros
        // the vector started with: the checksum is defined over the packet with its own field
        // zero.
        const uint16_t sum = Checksum(packet.data(), packet.size());
        packet[2] = static_cast<uint8_t>(sum >> 8);
        packet[3] = static_cast<uint8_t>(sum);

        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = destination;
        const auto start = std::chrono::steady_clock::now();
        // A failure known at once, such as a missing route, becomes a status without any waiting.
        if (::sendto(m_socket, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
            reply.status = errno == ENETUNREACH   ? IP_DEST_NET_UNREACHABLE
                           : errno == EHOSTUNREACH ? IP_DEST_HOST_UNREACHABLE
                                                   : IP_GENERAL_FAILURE;
            return reply;
        }
        const auto deadline = start + std::chrono::milliseconds(timeoutMs);
        auto elapsed = [&start] {
            return static_cast<unsigned long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                    .count());
        };
        for (;;) {
            // Worked out anew each round, so that foreign packets and signals cannot stretch the
            // wait: with 1000 ms allowed and a stray packet after 400, the next poll gets at most
            // 600.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd ready{m_socket, POLLIN, 0};
            const int count = ::poll(&ready, 1, static_cast<int>(left.count()));
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) break;
            if ((ready.revents & POLLERR) && !m_bRaw && ReadError(sequence, reply)) {
                reply.roundTripMs = elapsed();
                return reply;
            }
            if ((ready.revents & POLLIN) && ReadReply(sequence, reply)) {
                reply.roundTripMs = elapsed();
                return reply;
            }
        }
        // Reached when the time is up and also when poll itself fails. roundTripMs then tells how
        // long was waited.
        reply.address = 0;
        reply.status = IP_REQ_TIMED_OUT;
        reply.roundTripMs = elapsed();
        return reply;
    }

private:
    // Matches an echo request we sent (the copy inside an error or a router's message).
    bool IsOurs(const uint8_t* icmp, size_t size, uint16_t sequence) const {
        // The size is tested first, since the id and the sequence number lie in bytes 4 to 7.
        if (size < kHeader || icmp[0] != kEchoRequest || Read16(icmp + 6) != sequence) return false;
        return !m_bRaw || Read16(icmp + 4) == m_id; // datagram sockets put their own id in
    }

    // Takes one packet off the socket and fills reply only if it answers this request; otherwise
    // reply stays as it was and Echo polls again.
    bool ReadReply(uint16_t sequence, IcmpReply& reply) {
        uint8_t buffer[kReceiveBuffer];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            ::recvfrom(m_socket, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
        if (got <= 0) return false;
        size_t size = static_cast<size_t>(got);
        const uint8_t* icmp = buffer;
        if (m_bRaw) { // a raw socket hands over the IP header too
            // The low four bits of the first byte give the IP header's length in 4-byte words:
            // 0x45 means 5 * 4 = 20 bytes. Options make it longer, so the ICMP part cannot be
            // assumed to start at 20.
            const size_t ip = static_cast<size_t>(buffer[0] & 0x0f) * 4;
            if (ip < 20 || size < ip + kHeader) return false;
            icmp += ip;
            size -= ip;
        }
        if (size < kHeader) return false;
        if (icmp[0] == kEchoReply) {
            // The id is compared on a raw socket only; on a datagram socket the kernel chose the
            // id and delivers by it.
            if (Read16(icmp + 6) != sequence || (m_bRaw && Read16(icmp + 4) != m_id)) return false;
            reply.status = IP_SUCCESS;
        } else if (m_bRaw && (icmp[0] == kTimeExceeded || icmp[0] == kUnreachable)) {
            // The message quotes our request: its IP header, then its first eight bytes.
            const uint8_t* quoted = icmp + kHeader;
            const size_t quotedSize = size - kHeader;
            // Twenty bytes must be there before the quoted header's length is read. With a plain
            // header the whole quote then needs at least 20 + 8 = 28 bytes.
            if (quotedSize < 20) return false;
            const size_t ip = static_cast<size_t>(quoted[0] & 0x0f) * 4;
            if (ip < 20 || quotedSize < ip + kHeader || !IsOurs(quoted + ip, quotedSize - ip, sequence)) return false;
            reply.status = icmp[0] == kTimeExceeded ? IP_TTL_EXPIRED_TRANSIT : UnreachableStatus(icmp[1]);
        } else {
            return false;
        }
        // For an error this is the router or host that sent it, not the destination: that is how a
        // trace learns its hops.
        reply.address = from.sin_addr.s_addr;
        return true;
    }

    // Reads one entry of the error queue. The data part is our own request, which IsOurs checks;
    // what went wrong and who reported it come in the control messages. An entry for another
    // request is used up and gives false.
    bool ReadError(uint16_t sequence, IcmpReply& reply) {
        uint8_t payload[kReceiveBuffer];
        uint8_t control[512];
        iovec io{payload, sizeof payload};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(m_socket, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
        if (got < 0 || !IsOurs(payload, static_cast<size_t>(got), sequence)) return false;
        for (cmsghdr* entry = CMSG_FIRSTHDR(&message); entry; entry = CMSG_NXTHDR(&message, entry)) {
            if (entry->cmsg_level != SOL_IP || entry->cmsg_type != IP_RECVERR) continue;
            const auto* error = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(entry));
            // Errors raised by this machine rather than by an ICMP message are passed over, as no
            // router stands behind them.
            if (error->ee_origin != SO_EE_ORIGIN_ICMP) continue;
            const auto* offender = reinterpret_cast<const sockaddr_in*>(SO_EE_OFFENDER(error));
            reply.address = offender->sin_family == AF_INET ? offender->sin_addr.s_addr : 0;
            reply.status = error->ee_type == kTimeExceeded ? IP_TTL_EXPIRED_TRANSIT : UnreachableStatus(error->ee_code);
            return true;
        }
        return false;
    }

    int m_socket = -1;
    bool m_bRaw = false;
    uint16_t m_id = 0;
    // Not reset by Open or Close, so a reopened socket goes on counting and does not repeat the
    // numbers just used.
    uint16_t m_sequence = 0;
};

} // namespace

// Finds out by opening a socket the same way Open does and closing it again; nothing is sent.
bool IcmpAvailable() {
    bool raw = false;
    const int socket = OpenSocket(raw);
    if (socket < 0) return false;
    ::close(socket);
    return true;
}

std::unique_ptr<IIcmpEcho> MakeIcmpEcho() {
    return std::make_unique<CSocketEcho>();
}

} // namespace icmp
