#pragma once
// The broker's certificate validity check on 127.0.0.1 over TLS, as the client's certificate
// library asks it after login: GET /ca/check?id=<personal ID> answers one line,
//   castatus=0|validdate=<yyyymmdd>|expiredate=<yyyymmdd>   a certificate in force
//   castatus=30|validdate=...|expiredate=...                its newest certificate has ended
//   castatus=20|                                            no certificate
// from the gateway's records of the demo users whose person ID or accounts the ID owns. The
// server certificate is issued by the demo CA at each start (IP 127.0.0.1, key in memory only);
// the address goes into the installation's Data/EDCAData.xml.

#include "GatewayHttp.h"

#include <memory>
#include <string>

class CGatewayState;

class CValidityService {
public:
    static constexpr const char* kObject = "/ca/check";
    static constexpr const char* kQueryFormat = "?id=%s";

    explicit CValidityService(CGatewayState& state);
    ~CValidityService();
    // Issues the server certificate and listens on a free port; 0 on failure.
    uint16_t Listen(std::string& error);
    // The answer about the person ID at that time.
    std::string Answer(const std::string& personId, std::time_t now);
    // Writes ADDRESS, PORT, OBJECT and QUERY_FMT into ROOT/Data/EDCAData.xml.
    static bool WriteSettings(const std::string& installRoot, uint16_t port);

private:
    CHttpReply Route(const CHttpRequest& request);

    CGatewayState& m_state;
    std::unique_ptr<CGatewayHttp> m_http;
};
