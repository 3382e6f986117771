#pragma once
// The real-time record definitions of ZelRTData.xml: one layout per record type, every item
// with one form variable that receives its decoded values. The variables come from the frame's
// form-variable modules and go back through them.

#include "RTPacket.h"
#include "ZelCtrlInfo.h"

#include <array>
#include <string>

class CXMLNode;
class IZelFormVar;
class IZelMainFrame;

class CRTDefinitions {
public:
    // Item kinds 1..13; kinds 9..13 have no module.
    static constexpr int kKinds = 13;

    CRTDefinitions() = default;
    ~CRTDefinitions();
    CRTDefinitions(const CRTDefinitions&) = delete;
    CRTDefinitions& operator=(const CRTDefinitions&) = delete;

    // Looks up the form-variable modules of the frame for every item kind.
    void SetFormVarModules(IZelMainFrame* frame);
    // Reads a definition file (its packed twin preferred); one that does not open defines nothing.
    void Read(const std::string& path);
    void ReadDocument(const CXMLNode& root);

    CRTPacketMap& Packets() { return m_mapPacket; }
    // The definition of a type, or null.
    RTPacket* Find(const std::string& type) const;

private:
    RTPacket* ReadDefinition(const CXMLNode& element);
    // A variable of the kind named after the item, or null after a message.
    IZelFormVar* CreateVar(int kind, const std::string& name);
    void FreeDefinition(RTPacket& packet);

    std::array<_ZELCTRLINFO*, kKinds> m_arrFormVarInfo{};
    CRTPacketMap m_mapPacket;
};
