#pragma once
// The certificate validity check's transport: for each account owner one HTTPS GET to the
// broker's certificate server (peer and host verified against the pinned demo root, the proxy of
// the communications settings, 30 s, at most 512 bytes read), each answer judged by
// CValidityAnswer.

#include "ZelCA/ValidityAnswer.h"

#include <string>
#include <vector>

struct CValiditySettings {
    // From Data/EDCAData.fgx: the server, its port, the path prefix and the format of the rest of
    // the path with one "%s" for the personal ID.
    std::string address, port, object, queryFormat;
    // From the user's PelionConf.xml.
    bool useProxy = false;
    std::string proxyIp, proxyPort;
    bool log = false;
    // The root certificate the server's chain must end in (Config/DemoRootCA.pem).
    std::string caFile;

    static CValiditySettings Read();
};

struct CValidityOwner {
    std::string id;
    std::string accountName;
};

class CValidityCheck {
public:
    // The code of the whole run (the last failure, else valid); the lists and the last message.
    static int Run(const CValiditySettings& settings, const std::vector<CValidityOwner>& owners,
                   const std::string& today, CValidityLists& lists, std::string& lastMessage);
};
