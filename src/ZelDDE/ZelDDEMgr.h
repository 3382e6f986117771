#pragma once
// The DDE plug-in's manager: a hidden object with the window "ZelDDE" that reads the server's
// configuration, registers the service "ZELDDE" and starts and stops topics. WM_CLOSE to its
// window runs DestroyWindow; the plug-in keeps the object until it is destroyed itself.

#include "DDECallback.h"
#include "TRQuery.h"
#include "ZelDDEState.h"
#include "dde/DdeServer.h"
#include "winmsg/WinMsg.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CPacketDataDDE;
class CXMLNode;
class CZelDDEPlugIn;
class IZelMainProc;
struct CMsg;


class CZelDDEMgr : public IDdeTopicTarget {
public:
    static constexpr const char* kWindowName = "ZelDDE";

    CZelDDEMgr();
    ~CZelDDEMgr() override;
    CZelDDEMgr(const CZelDDEMgr&) = delete;
    CZelDDEMgr& operator=(const CZelDDEMgr&) = delete;

    // Registers the service, then makes the window and reads the configuration. Busy (another
    // process serves "ZELDDE") makes nothing; Failed makes the window without a service.
    dde::CDdeServer::Outcome Create();
    // Frees the configuration, stops the service and destroys the window.
    bool DestroyWindow();
    zel::HWND GetSafeHwnd() const { return m_window ? m_window->GetHwnd() : 0; }

    // --- Topic start and stop (TopicStart.cpp) ----------------------------------------------
    // A fresh query copy for the topic, and its request sent through the main program.
    void OnTopicStart(const std::string& topic) override;
    // Releases the real-time keys the topic registered.
    void OnTopicStop(const std::string& topic) override;
    static constexpr size_t kMaxInputRecord = 100;
    // The request's input record from the input items in number order: the code goes to the
    // item named inCodeName. -1, and out empty, when the items need more than kMaxInputRecord bytes.
    static int BuildInputRecord(const CTRQuery::Items& items, const std::string& code, std::vector<uint8_t>& out,
                                const std::string& inCodeName);
    // Registers the topic's keys (and remembers them), or releases those it registered that no
    // other topic holds.
    void RegisterTopicRealtime(const std::string& group, const std::string& code, const std::string& nome,
                               bool on);
    // "type,code" for every real-time type of the topic's catalogue entry.
    void MakeRTKeys(const std::string& group, const std::string& code, const std::string& nome,
                    std::vector<std::string>& out) const;

    // --- Query replies (QueryReply.cpp) -----------------------------------------------------
    // Copy-data 5 from the main program: a reply to a topic's request.
    int64_t OnCopyData(const CMsg& msg);

    // --- Real-time updates (RealtimeUpdate.cpp) ---------------------------------------------
    // Hashed even when small: every record looks up each output item of its topics.
    struct CNameHash {
        size_t operator()(const std::string& name) const noexcept { return std::hash<std::string>{}(name); }
    };
    using RTLayout = std::unordered_map<std::string, CRTLayoutItem, CNameHash>;  // item name -> place in the record
    void LoadRTData(const CXMLNode& element, RTLayout* layout);
    void ReadRTItems(const CXMLNode& record, RTLayout& layout, int count, int& offset);
    // A record of a registered key "type,code" (the plug-in's OnEvent).
    void OnRealtimeEvent(const std::string& key, const uint8_t* data, long length);
    void UpdateTopicRealtime(const std::string& topic, const RTLayout& layout, const CPacketDataDDE& reader);

    // --- Query catalogue and display formats (Catalogue.cpp) ---------------------------------
    // Named string maps: item name -> display format (or QTYPE).
    using StringMap = std::map<std::string, std::string>;

    int LoadCatalogue(const CXMLNode& element);
    void LoadTreeItems(const CXMLNode& root);
    void ReadBranches(const CXMLNode& element, StringMap& forms, StringMap& qtypes);
    // "Nothing" when the group or the entry is missing.
    std::string FindQueryTR(const std::string& group, const std::string& nome) const;
    std::string FindKeyName(const std::string& group, const std::string& tr) const;
    // The last entry's RDKEY list; "Nothing" for an unknown group; out stays when no NOME matches.
    void FindRDKey(const std::string& group, const std::string& nome, std::string& out) const;
    static std::string GetQryTRPart(const std::string& entry);
    static std::string GetRDKeyPart(const std::string& entry);
    static std::string GetNomePart(const std::string& entry);
    static std::string GetKeyNamePart(const std::string& entry);
    bool IsRTTypeUsed(const std::string& type);
    // The topics GROUP<NOME>code of every entry whose RDKEY list names the type, once per mention.
    void FindRTTopics(const std::string& type, const std::string& code, std::vector<std::string>& out) const;
    // The first letter, upper-cased, of the first market of the code tables that holds the code.
    static std::string GetMarketLetter(const std::string& code);
    // The "DIV" field of the "cellfmt" table for the code's market and product.
    static std::string GetDivFormat(const std::string& code);

    // --- Query definitions (QueryDef.cpp) ----------------------------------------------------
    // A new copy of the query the catalogue names for (group, NOME), read once per group and TR.
    bool LoadQuery(const std::string& group, const std::string& nome, std::unique_ptr<CTRQuery>& out);
    void ReadRequestDef(const CXMLNode& element, std::unique_ptr<CTRQuery>& query, const std::string& group);
    void ReadInItems(const CXMLNode& element, CTRQuery& query);
    void ReadOutRecords(const CXMLNode& element, CTRQuery& query, const std::string& group);
    void ReadOutRecord(const CXMLNode& record, CTRQuery& query, int count, const std::string& group);

    // group -> catalogue entries "QRYTR-RDKEY*NOME^KEYNAME" in file order.
    std::map<std::string, std::vector<std::string>> m_mapCatalogue;
    std::set<std::string> m_mapUsedRTType;
    std::map<std::string, std::string> m_mapInCode;   // QRYTR -> input item receiving the code
    std::map<std::string, std::string> m_mapCodePos;  // query name -> "offset:length" in the reply
    std::map<std::string, StringMap> m_mapFormat;     // group -> DISP -> FORM
    std::map<std::string, StringMap> m_mapQType;      // group -> DISP -> QTYPE
    // Masters by (group, TR): each group keeps its own display formats.
    std::map<std::pair<std::string, std::string>, std::unique_ptr<CTRQuery>> m_mapQueryCache;
    int m_nItemCount = 0;
    std::map<std::string, RTLayout> m_mapRTLayout;  // real-time type -> layout
    unsigned m_nRTLayoutGeneration = 0;              // counts the changes of the layouts
    // Real-time type -> its topics without the code (FindRTTopics), as the catalogue stood.
    std::map<std::string, std::vector<std::string>> m_mapRTTopics;
    // Topic key -> the real-time keys registered for it (released at its last stop).
    std::map<std::string, std::set<std::string>> m_mapTopicRTKeys;

    CZelDDEState& GetState() { return m_state; }
    dde::CDdeServer& GetServer() { return m_server; }

    IZelMainProc* m_pMainProc = nullptr;
    CZelDDEPlugIn* m_pPlugIn = nullptr;

private:
    bool OnInitDialog();
    void FreeConfiguration();
    int64_t WindowProc(const CMsg& msg);
    // The format an output item is shown with; "DIV(CODE)" is the code's own, made in divFormat.
    static const std::string& ItemFormat(const CTRQueryItem& item, const std::string& code, std::string& divFormat);
    // Stores a value read for an item; the item's name joins changed when the value differs.
    static void StoreValue(CTRQueryItem& item, std::string value, std::vector<std::string>& changed);
    // Tells every link on the changed items of the topic key. Called after the values are
    // stored: telling a link may drop its client, and with the last one the topic's copy.
    void PostChanged(const std::string& key, const std::vector<std::string>& changed);

    CZelDDEState m_state;
    CDDECallback m_callback{m_state, *this};
    // After the tables and the handler: its unregistration reports to them.
    dde::CDdeServer m_server{m_callback};
    std::unique_ptr<CMsgWindow> m_window;
};
