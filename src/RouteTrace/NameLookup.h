#pragma once
// Name lookups of the trace: a target's address and an address's host name. An interface so
// that tests can give fixed answers.

#include <cstdint>
#include <string>

class INameLookup {
public:
    virtual ~INameLookup() = default;
    // The first IPv4 address of a name (network byte order), or 0 when it has none.
    virtual uint32_t Resolve(const std::string& name) const = 0;
    // The host name of an address; false when there is none.
    virtual bool HostName(uint32_t address, std::string& name) const = 0;
};

// getaddrinfo and getnameinfo.
class CSystemNameLookup : public INameLookup {
public:
    uint32_t Resolve(const std::string& name) const override;
    bool HostName(uint32_t address, std::string& name) const override;
};
