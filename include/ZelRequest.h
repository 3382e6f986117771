#pragma once
// A request definition: the TR code, how it is sent and the layout of its input and output
// records. The form main frame keeps one shared copy of each; a form works on its own copy.

#include "ZelItem.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct RTPacket;

struct ZelRecord {
    int m_nType = 0;      // 0 a single record, else a repeated record
    int m_nLenType = -1;  // how the repetition count is carried; -1 when absent
    std::string m_strLen; // the count, or the form variable that holds it
    std::vector<ZelItem> m_arrItem;
};

struct ZelRequest {
    std::string m_strName;
    std::string m_strCode; // TR code; a form's copy may add "_" and its sequence number
    int m_nSequence = 0;   // 0 in the shared definitions
    std::string m_strDestination;
    int m_nType = 0;
    int m_nEncrypt = 0;
    int m_nCertUse = 0;
    int m_nMidHdr = 0; // read and kept, never written back
    std::vector<ZelRecord> m_arrInRecord;
    std::vector<ZelRecord> m_arrOutRecord;
    std::vector<ZelRecord> m_arrThirdRecord;
    // Copies of a request share the packets their definition holds; the last holder frees them.
    std::vector<std::shared_ptr<RTPacket>> m_arrRTPacket;
    int m_nSendState = 0;
    int m_nReplace = 0;
    int m_nWaiting = 0;
    std::vector<unsigned char> m_arrKey1;
    std::vector<unsigned char> m_arrKey2;
    int m_nMoreData = 0;
    int m_nKeyLen = 0;
    int m_nUseNextPrev = 0;
    int m_nUseCount = 1; // holders of a shared definition
    // What the request generator did to a definition, for the designer to persist:
    // 0 untouched, 1 added, 2 changed, 3 deleted. Never set at run time.
    int m_nEditMark = 0;
};

// The shared definitions by code (exact, case-sensitive); the frame owns them.
using CZelRequestMap = std::map<std::string, std::unique_ptr<ZelRequest>>;
