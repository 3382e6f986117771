#pragma once
// The demo certificate gateway on 127.0.0.1: the API of CHalgateService and the plain addresses
// around it:
//   POST /depCert/template (+ ".sig")   the deploy page's template, signed with the version key
//   GET  /download/Vantor (+ ".sig")    the installation's Bin/Vantor, signed likewise
//   POST /mobile/upload                 the mobile upload, recorded (the package as its length); "OK"
//   GET  /crl/issuing.crl               the issuing CA's revocation list (DER)
//   POST /uqca                          the toolkit's CA request protocol (CaDoor.h)
//   GET  /echo/ip, /echo/none           the caller's address and a line without one
//   GET  /help/usage.html               the instructions page
// Every request goes to the request log first (DIR/certgateway/requests.log, 0600).

#include "GatewayHttp.h"
#include "HalgateService.h"
#include "Scenario.h"

#include <memory>
#include <string>

class CGatewayState;

class CCertGateway {
public:
    CCertGateway(CGatewayState& state, std::string installRoot);
    // Listens on a free port of 127.0.0.1; 0 on failure.
    uint16_t Listen();
    const std::string& BaseUrl() const { return m_baseUrl; }

    static std::string UploadLogFile(const std::string& folder) { return folder + "/mobile-uploads.log"; }

private:
    CHttpReply Route(const CHttpRequest& request);
    CHttpReply Signed(const std::string& bytes, bool signature) const;
    CHttpReply MobileUpload(const CHttpRequest& request) const;

    CGatewayState& m_state;
    std::string m_installRoot, m_baseUrl;
    CGatewayScenario m_scenario;
    std::unique_ptr<CHalgateService> m_service;
    CGatewayHttp m_http;
};
