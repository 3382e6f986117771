#pragma once
// The real-time registry: decodes real-time records into the variables of the forms that
// registered for their keys. Made once by the form main frame from the module "ZelRealtime".
// Operations in their designed slot order.

#include "IZelBase.h"
#include "RTPacket.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IZelForm;
class IZelMainFrame;
class IZelMainProc;

class IZelRealtime : public IZelBase {
public:
    // Called once, right after creation: fetches the form-variable modules and reads
    // ZelRTData.xml.
    virtual void Init(IZelMainFrame* frame) = 0;
    virtual void SetMainWindow(IZelMainProc* mainProc) = 0;
    // A copy of the type's definition without targets, or null when the type is not defined.
    // Valid until the next call: callers copy it.
    virtual RTPacket* GetRTPacket(const char* type) = 0;
    virtual CRTPacketMap& GetRTPacketMap() = 0;
    // Decodes a record and hands its values to the forms registered for its keys.
    virtual void ReceiveRealtimeData(const std::string& type, const uint8_t* data, long length) = 0;
    // Decodes a record and gives its keys without handing it on: 1, or 0 when it cannot.
    virtual int ParseRealtimeData(const std::string& type, const uint8_t* data, long length,
                                  std::vector<std::string>* keys) = 0;
    virtual void RegistRealtime(IZelForm* form, RTPacket* packet) = 0;
    virtual void UnregistRealtime(IZelForm* form, RTPacket* packet) = 0;
    // Tells every form whose keys received data since the last call to refresh.
    virtual void OnTimer(unsigned id) = 0;
    // Type number to the server's record type, for every definition.
    virtual void GetServerTypes(std::map<int32_t, int32_t>& types) = 0;
    // Records still pending in the batch being delivered.
    virtual void SetRealtimeCnt(unsigned long count) = 0;
};
