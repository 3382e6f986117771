// Opening a form: the file (or text) is parsed, the root's NAME and CODE read, and the walker
// hands each element to the form's handlers, which create controls, variables, colour rules and
// the script in document order.

#include "ZelForm.h"

#include "FormLimits.h"

#include "IZelFormVar.h"
#include "IZelMainFrame.h"
#include "IZelScript.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/system/TermSignal.h"
#include "ZelCommon/xml/XMLParser.h"
#include "ZelCtrls/list/ZelRefColor.h"

#include <strings.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {
bool EqualsNoCase(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}
} // namespace

void CZelForm::LoadEmptyScript() {
    if (m_pScript) m_pScript->LoadScript("", nullptr, 0);
}

int CZelForm::Open(int useCache) {
    if (m_strFileName.empty()) {
        LoadEmptyScript();
        SetPropA("NAME", GetUniqueName(this));
        return 1;
    }
    if (m_bRunMode) {
        if (m_strFileName.size() >= 4 && m_strFileName.compare(m_strFileName.size() - 4, 4, ".xml") == 0)
            m_strFileName.replace(m_strFileName.size() - 4, 4, ".fgx");
        if (m_bTestRun || m_bTestRunMain)
            useCache = 0;
        else if (m_pMainFrame && m_pMainFrame->ProcessVersion(m_strFileName) <= 0)
            return 0;
    }

    CXMLParser* parser = nullptr;
    std::unique_ptr<CXMLParser> owned;
    if (useCache && m_pMainFrame) {
        int callerDeletes = 0;
        parser = m_pMainFrame->GetXMLFile(m_strFileName, callerDeletes);
        if (!parser) return 0;
        if (callerDeletes) owned.reset(parser);
    } else {
        owned = std::make_unique<CXMLParser>();
        if (!owned->OpenNoPrefer(m_strFileName, true)) {
            LoadEmptyScript();
            return 0;
        }
        parser = owned.get();
    }
    if (!BuildFrom(parser->GetRoot())) {
        LoadEmptyScript();
        return 0;
    }
    SetTabOrder();
    return 1;
}

void CZelForm::Load(std::string& text) {
    if (text.empty()) {
        LoadEmptyScript();
        return;
    }
    CXMLParser parser;
    if (!parser.loadXML(text)) return;
    if (!BuildFrom(parser.GetRoot())) LoadEmptyScript();
}

bool CZelForm::BuildFrom(const CXMLNode& root) {
    if (!root || root.GetType() != CXMLNode::Element) return false;
    if (const std::string oversized = zel::form::OversizedPart(root); !oversized.empty()) {
        // Named by its number, or by its file when the root has none.
        std::string code = std::filesystem::path(m_strFileName).stem().string();
        for (const auto& [name, value] : root.GetAttrs())
            if (EqualsNoCase(name, "CODE")) code = value;
        CPrompt::Show(CXMLParser::RefusedFormText(code) + "\n" + oversized, "", zel::MB_OK);
        return false;
    }
    for (const auto& [name, value] : root.GetAttrs()) {
        if (EqualsNoCase(name, "NAME")) {
            m_strFormName = value;
            SetPropA(name, value);
            m_attrCheck.SetAttr(1, 1);
        } else if (EqualsNoCase(name, "CODE")) {
            m_strFormCode = value;
            m_attrCheck.SetAttr(2, 1);
        }
    }

    // Real-time packets of the requests may take extra variables as their keys, and the writer
    // puts the requests first: those packets read the extra variables when they need them.
    m_pendingExFormvar = {};
    m_bExFormvarReadEarly = false;
    for (const CXMLNode& child : root.GetChildElements())
        if (EqualsNoCase(child.GetName(), "EXFORMVAR")) {
            m_pendingExFormvar = child;
            break;
        }

    m_traverse.ClearHandlers();
    m_traverse.SetOwner(this);
    auto& handlers = m_traverse.ElementHandlers();
    handlers["."] = &CZelForm::hdlDefault;
    handlers["REQUEST"] = &CZelForm::hdlRequest;
    handlers["REQUEST.ITEM"] = &CZelForm::hdlRequestItem;
    m_traverse.AttrHandlers()["REQUEST.ITEM"] = &CZelForm::hdlRequestItemAttr;
    handlers["REQUEST.ITEM.RTDATA"] = &CZelForm::hdlRequestItemRtdata;
    handlers["REQUEST.ITEM.RTDATA.RECORD"] = &CZelForm::hdlRequestItemRtDataRecord;
    handlers["CONTROL"] = &CZelForm::hdlControl;
    handlers["SCRIPT"] = &CZelForm::hdlScript;
    m_strControlFault.clear();
    m_nMoreControlFaults = 0;
    m_bElementFaults = false;
    m_bCollectControlFaults = true;
    m_traverse.TraverseNode(root, "");
    m_bCollectControlFaults = false;
    // A damaged form may hold thousands of faulty controls: one box tells of them all.
    if (!m_strControlFault.empty()) {
        std::string message = std::move(m_strControlFault);
        if (m_nMoreControlFaults > 0)
            message += "\n" + std::to_string(m_nMoreControlFaults) + " more faults were found in " +
                       (m_bElementFaults ? "the form's elements." : "<control> tags.");
        m_strControlFault.clear();
        CPrompt::Show(message);
    }
    m_pendingExFormvar = {}; // the document goes with its parser
    m_bExFormvarReadEarly = false;

    if (m_pScript) {
        const std::vector<unsigned char>& binary = m_script.GetBinary();
        m_pScript->LoadScript(m_script.GetSource(), binary.empty() ? nullptr : binary.data(),
                              static_cast<int>(binary.size()));
        m_pScript->BindControls(m_mapControls);
    }
    return true;
}

void CZelForm::hdlDefault(std::string& name, std::string& text, uint32_t&, uint32_t&) {
    const CXMLNode& node = m_traverse.GetCurrentNode();
    if (node.GetType() != CXMLNode::Element) return;
    if (EqualsNoCase(name, "REFCOLOR")) {
        ReadRefColor(m_formVars.Get("REFCOLOR"), node);
    } else if (EqualsNoCase(name, "EXFORMVAR")) {
        // The first one may have been read already, for a packet.
        if (m_bExFormvarReadEarly) {
            m_bExFormvarReadEarly = false;
        } else {
            m_pendingExFormvar = {};
            ReadExFormvar(m_formVars.Get("EXFORMVAR"), node);
        }
    } else if (m_mapProperty.count(name)) {
        SetPropA(name, text);
    } else if (EqualsNoCase(name, "EVENT")) {
        for (const auto& [attribute, value] : node.GetAttrs()) {
            if (!EqualsNoCase(attribute, "NAME")) continue;
            auto event = m_mapEvent.find(value);
            if (event == m_mapEvent.end()) continue;
            event->second->m_strScript = text;
            m_attrCheck.SetAttr(event->second->m_nID, 1);
        }
    }
}

void CZelForm::ReadPendingExFormvar() {
    if (!m_pendingExFormvar) return;
    const CXMLNode node = m_pendingExFormvar;
    m_pendingExFormvar = {};
    m_bExFormvarReadEarly = true;
    ReadExFormvar(m_formVars.Get("EXFORMVAR"), node);
}

void CZelForm::FreeItemVar(ZelItem* item) {
    if (item && item->m_pFormVar) DestroyFormVarEx(item->m_pFormVar);
}

void CZelForm::StoreItem(CFormVarGroup& group, const std::string& name, ZelItem* item) {
    ZelItem*& slot = group[name];
    if (slot) {
        FreeItemVar(slot);
        delete slot;
    }
    slot = item;
}

void CZelForm::ReadExFormvar(CFormVarGroup& group, const CXMLNode& node) {
    for (const CXMLNode& child : node.GetChildElements()) {
        if (!EqualsNoCase(child.GetName(), "FORMVAR")) continue;
        const std::string name = child.GetText();
        auto item = std::make_unique<ZelItem>();
        for (const auto& [attribute, value] : child.GetAttrs()) {
            if (EqualsNoCase(attribute, "LEN"))
                item->m_nLen = static_cast<int>(std::atol(value.c_str()));
            else if (EqualsNoCase(attribute, "TYPE"))
                item->m_nType = static_cast<int>(std::atol(value.c_str()));
        }
        item->m_strName = name;
        item->m_pFormVar = CreateFormVarEx(item->m_nType);
        if (item->m_pFormVar) item->m_pFormVar->SetFullName("EXFORMVAR." + name, item->m_nType);
        StoreItem(group, name, item.release());
    }
}

void CZelForm::ReadRefColor(CFormVarGroup& group, const CXMLNode& node) {
    for (const CXMLNode& child : node.GetChildElements()) {
        if (!EqualsNoCase(child.GetName(), "FORMVAR")) continue;
        auto* rule = new ZelRefColor;
        m_arrRefColor.push_back(rule);
        for (const auto& [attribute, value] : child.GetAttrs()) {
            if (EqualsNoCase(attribute, "NAME")) {
                auto item = std::make_unique<ZelItem>();
                item->m_nType = 2;
                item->m_nLen = 4;
                item->m_strName = value;
                item->m_pFormVar = CreateFormVarEx(2);
                if (item->m_pFormVar) item->m_pFormVar->SetFullName("REFCOLOR." + value, 2);
                rule->SetColorVar(item->m_pFormVar);
                StoreItem(group, value, item.release());
            } else if (EqualsNoCase(attribute, "DEFAULT")) {
                rule->DefaultColor().fromString(value);
            }
        }
        rule->SetForm(this);
        rule->ReadData(child);
    }
}

void CZelForm::hdlControl(std::string&, std::string&, uint32_t&, uint32_t&) {
    // Told to stop, the program closes the form it is building: the controls still to come would
    // only hold the close past its grace period.
    if (CTermSignal::Caught()) return;
    const CXMLNode node = m_traverse.GetCurrentNode();
    std::string type;
    std::string name;
    const CXMLNode::Attributes attributes = node.GetAttrs();
    for (const auto& [attribute, value] : attributes) {
        if (EqualsNoCase(attribute, "TYPE"))
            type = value;
        else if (EqualsNoCase(attribute, "NAME"))
            name = value;
    }
    if (attributes.empty() || type.empty() || name.empty()) {
        NoteControlFault("<control> tag require TYPE, NAME attribute.");
        return;
    }
    if (!m_pControlInfo || !m_pControlInfo->count(type)) return;
    // Names key the controls map: a second control of the same name would replace the first
    // and leak it, so it is left out.
    if (m_mapControls.count(name)) {
        NoteControlFault("(" + name + ") control name already used.");
        return;
    }
    IZelControl* control = CreateControl(type);
    if (!control) return;
    m_mapControls[name] = control;
    m_arrDrawOrder.push_back(control);
    control->SetForm(this);
    control->SetScript(m_pScript);
    control->ReadData(node.GetFirstChild());
    control->SetPropA("NAME", name);
    // Every control is created, windowless ones too: they take their id and draw on the form.
    control->CreateControl(m_nNextCtrlID++, m_pFormWnd);
}

void CZelForm::NoteControlFault(const std::string& message) {
    if (!m_bCollectControlFaults) {
        CPrompt::Show(message);
        return;
    }
    // The colour rules' conditions fault outside any CONTROL element.
    if (!EqualsNoCase(m_traverse.GetCurrentNode().GetName(), "CONTROL")) m_bElementFaults = true;
    if (m_strControlFault.empty())
        m_strControlFault = message;
    else
        ++m_nMoreControlFaults;
}

void CZelForm::hdlScript(std::string&, std::string&, uint32_t&, uint32_t&) {
    for (const CXMLNode& child : m_traverse.GetCurrentNode().GetChildren()) {
        const std::string name = child.GetName();
        if (EqualsNoCase(name, "SOURCE")) {
            m_script.SetSource(child.GetText());
        } else if (EqualsNoCase(name, "BINARY")) {
            const std::string bytes = child.GetText();
            m_script.SetBinary(std::vector<unsigned char>(bytes.begin(), bytes.end()));
        }
    }
}

void CZelForm::hdlRequest(std::string&, std::string&, uint32_t&, uint32_t&) {
    m_traverse.Traverse();
}
