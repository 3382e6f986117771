#pragma once
// The proxy test: asks an HTTP proxy for a CONNECT tunnel to one of the broker's servers and
// reads the proxy's answer line. Each test uses a client, and so a connection, of its own.

#include "SocketEx.h"

#include <string>

class CProxySocketClient : public CSocketEx {
public:
    using CSocketEx::CSocketEx;

    void SetProxy(const std::string& host, int port);
    // Tunnel with the Basic credentials of user and password when both are given. Returns the
    // success text to show; raises CSocketException on the first failure.
    std::string Test(const std::string& target, int port, const std::string& user, const std::string& password);
    // Without a proxy host only connects to the target (and returns an empty text). Otherwise
    // sends the CONNECT request and returns the success text for a 200 answer.
    std::string Tunnel(const std::string& target, int port, const std::string& credentials);

private:
    std::string m_strProxyHost;
    int m_nProxyPort = 0;
};
