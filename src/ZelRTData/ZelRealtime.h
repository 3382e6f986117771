#pragma once
// The real-time registry: one definition per record type, one instance per registered key.
// A record is decoded into its definition's variables, keyed, and copied into the variables
// of every form registered for its keys; aggregators fold it into their forms' bars. The
// forms refresh on the timer step after each batch. UI thread only.

#include "IZelRTI.h"
#include "IZelRealtime.h"
#include "RTDefinitions.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CZelRealtime : public IZelRealtime {
public:
    // Makes an aggregator for a packet's ACTION; null when there is none to make.
    using RTIFactory = std::function<IZelRTI*(int action)>;

    // Aggregators are CZelRTI unless another factory is set.
    CZelRealtime();
    ~CZelRealtime() override;
    CZelRealtime(const CZelRealtime&) = delete;
    CZelRealtime& operator=(const CZelRealtime&) = delete;

    void Init(IZelMainFrame* frame) override;
    void SetMainWindow(IZelMainProc* mainProc) override { m_pMainProc = mainProc; }
    RTPacket* GetRTPacket(const char* type) override;
    CRTPacketMap& GetRTPacketMap() override { return m_definitions.Packets(); }
    void ReceiveRealtimeData(const std::string& type, const uint8_t* data, long length) override;
    int ParseRealtimeData(const std::string& type, const uint8_t* data, long length,
                          std::vector<std::string>* keys) override;
    void RegistRealtime(IZelForm* form, RTPacket* packet) override;
    void UnregistRealtime(IZelForm* form, RTPacket* packet) override;
    void OnTimer(unsigned id) override;
    void GetServerTypes(std::map<int32_t, int32_t>& types) override;
    void SetRealtimeCnt(unsigned long count) override { m_nRealtimeCnt = count; }

    void SetRTIFactory(RTIFactory factory) { m_rtiFactory = std::move(factory); }

private:
    // Instances by key; visited in hash order.
    using CInstanceMap = std::unordered_map<std::string, std::unique_ptr<RTPacket>>;

    // Decodes a record into the definition's variables. False, with nothing stored, when the
    // record does not hold what its layout needs or an item has no variable.
    bool ParseRecord(RTPacket& definition, const uint8_t* data, long length);
    bool DecodeRecord(RTPacket& definition, const uint8_t* data, long length, bool store);
    // The keys of the record just decoded into definition, in keys: one per row of its key
    // variables and the type's wildcard, or "<type>," for a type without keys.
    void MakeDataKeys(const RTPacket& definition, std::vector<std::string>& keys) const;
    std::vector<std::string> MakeRegistKeys(RTPacket& packet) const;
    void Dispatch(RTPacket& definition, CInstanceMap& instances, const std::vector<std::string>& keys);
    // The aggregator name of a form packet on an instance.
    static std::string RTIName(const RTPacket& packet);

    IZelMainFrame* m_pMainFrame = nullptr;
    CRTDefinitions m_definitions;
    std::unordered_map<std::string, CInstanceMap> m_mapRegist;
    IZelMainProc* m_pMainProc = nullptr;
    unsigned long m_nRealtimeCnt = 0;
    std::vector<std::string> m_dataKeys; // ReceiveRealtimeData's keys, kept for their storage
    RTPacket m_template;
    RTIFactory m_rtiFactory;
};
