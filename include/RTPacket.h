#pragma once
// The layout of one real-time record type, as ZelRTData.xml describes it. One class serves four
// roles: the registry's definition (one variable per item receives the decoded values), the
// template a form asks for, a form's own packet (the form's variables bound to the items) and
// the registry's instance for one key (the variables of every form registered on it).

#include <map>
#include <memory>
#include <string>
#include <vector>

class IZelForm;
class IZelFormVar;
class IZelRTI;

struct ZelRTItem {
    std::vector<IZelFormVar*> m_arrTarget; // not owned
    std::string m_strName;
    int m_nLen = 0;  // width in bytes; kinds 5 and 8 keep the length last decoded
    int m_nType = 0; // 0 skip, 1..8 the form-variable kinds, others read nothing
};

class CZelRTRecord {
public:
    int m_nType = 0;    // 1 a single record, 2 a repeated record
    int m_nLenType = 0; // where a repeated record's row count comes from: 1, 2, 11 or 1000
    std::string m_strLen = "0";
    std::vector<ZelRTItem> m_arrItem;
};

struct RTPacket {
    RTPacket() = default;
    RTPacket(const RTPacket&) = delete;
    RTPacket& operator=(const RTPacket&) = delete;

    // Copies the layout and the form's settings; the definition's own fields (server type,
    // key variables), the registry's state (enable, updated, forms, aggregators) stay.
    void CopyFrom(const RTPacket& other) {
        m_strName = other.m_strName;
        m_strType = other.m_strType;
        m_strMType = other.m_strMType;
        m_strKey = other.m_strKey;
        m_strTime = other.m_strTime;
        m_nAction = other.m_nAction;
        m_pTermVar = other.m_pTermVar;
        m_nRecNum = other.m_nRecNum;
        m_pFilterVar = other.m_pFilterVar;
        m_bRegistered = other.m_bRegistered;
        m_nKeyedRows = other.m_nKeyedRows;
        m_arrFormKeyVar = other.m_arrFormKeyVar;
        m_arrRegKey = other.m_arrRegKey;
        m_arrOHLCVar = other.m_arrOHLCVar;
        m_arrRecord = other.m_arrRecord;
    }

    std::string m_strName;
    std::string m_strType; // the type number as decimal text: the key of the registry's tables
    int m_nServerType = 0;
    std::vector<std::string> m_arrRegKey; // keys a form packet has registered
    std::vector<CZelRTRecord> m_arrRecord;
    int m_bEnable = 1;
    int m_bUpdated = 0;
    int m_bRegistered = 0;
    int m_nKeyedRows = 0;
    std::vector<IZelForm*> m_arrForm; // forms registered on an instance
    int m_nAction = 0;                // 0 plain, 1..5 an aggregator kind
    IZelFormVar* m_pTermVar = nullptr;
    int m_nRecNum = 0;
    std::string m_strMType;
    std::string m_strKey;
    std::string m_strTime;
    std::vector<IZelFormVar*> m_arrKeyVar; // a definition's key variables, in KEY order
    IZelFormVar* m_pFilterVar = nullptr;
    std::vector<IZelFormVar*> m_arrFormKeyVar;
    std::vector<IZelFormVar*> m_arrOHLCVar;   // aggregator slots; null where the form names none
    std::map<std::string, IZelRTI*> m_mapRTI; // an instance's aggregators, owned by the registry
};

// The definitions by type text; the registry owns them.
using CRTPacketMap = std::map<std::string, std::unique_ptr<RTPacket>>;
