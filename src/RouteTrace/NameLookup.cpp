#include "NameLookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

uint32_t CSystemNameLookup::Resolve(const std::string& name) const {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (name.empty() || ::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return 0;
    const uint32_t address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return address;
}

bool CSystemNameLookup::HostName(uint32_t address, std::string& name) const {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = address;
    char host[NI_MAXHOST];
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&where), sizeof where, host, sizeof host, nullptr, 0,
                      NI_NAMEREQD) != 0)
        return false;
    name = host;
    return true;
}
