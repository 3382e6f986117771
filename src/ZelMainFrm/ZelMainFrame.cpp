#include "ZelMainFrame.h"

#include "IZelCmpr.h"
#include "IZelControl.h"
#include "IZelDialog.h"
#include "IZelFormDlg.h"
#include "IZelHotKey.h"
#include "IZelMainProc.h"
#include "IZelMenu.h"
#include "IZelRealtime.h"
#include "IZelXMLCache.h"
#include "ZelMsg.h"

#include "ZelCommon/system/Prompt.h"

#include <cstdio>
#include <new>

CZelMainFrame::CZelMainFrame() {
    ReadControlInfo();
    ReadDefaultInfo();
    MakeSingletons();
    ReadRequestTimeoutInfo();
    // The general dialogs; without them run dialogs are null. The loader's reason goes to the log.
    if (!m_miscDlgLibrary.Load("ZelMiscDlg.dll")) {
        std::fprintf(stderr, "ZelMiscDlg.dll Load fail. (%s)\n", m_miscDlgLibrary.GetError().c_str());
        CPrompt::Show("ZelMiscDlg.dll Load fail.");
    }
}

CZelMainFrame::~CZelMainFrame() {
    ClearZelOrderInfo();
    m_mapRequest.clear();
    DestroySingletons();
    DestroyZelXMLCache(m_pXMLCache);
    m_pXMLCache = nullptr;
    FinalizePython();
    m_mapControlInfo.clear();
    m_mapModuleInfo.clear();
    m_miscDlgLibrary.Free();
    UnloadZelCA();
    UnloadZelCmpr();
    UnloadZelCrypto();
}

void CZelMainFrame::FinalizePython() {
    _ZELCTRLINFO* script = FindModule("ZelScript");
    if (!script) return;
    if (auto finalize = script->m_module.Function<bool (*)()>("ZelScriptFinalizePython")) finalize();
}

void CZelMainFrame::SetMainWindow(IZelMainProc* mainProc) {
    m_pMainProc = mainProc;
    LoadStartPalette();
    if (m_pRealtime) m_pRealtime->SetMainWindow(mainProc);
}

bool CZelMainFrame::PreTranslateMessage(zel::MSG* msg) {
    if (!msg || msg->message != zel::WM_KEYDOWN || !m_pHotKey) return false;
    return m_pHotKey->ProcessKey(static_cast<int>(msg->wParam)) != 0;
}

_ZELCTRLINFO* CZelMainFrame::FindModule(const std::string& name) const {
    auto entry = m_mapModuleInfo.find(name);
    return entry == m_mapModuleInfo.end() ? nullptr : entry->second.get();
}

_ZELCTRLINFO* CZelMainFrame::GetModuleInfo(const std::string& name) {
    _ZELCTRLINFO* info = FindModule(name);
    if (!info) CPrompt::Show(name + " can not find");
    return info;
}

void CZelMainFrame::ClearZelOrderInfo() {
    auto orderButton = m_mapControlInfo.find("ZelOrderBtn");
    // A null object tells the order-button library to release its class-wide caches.
    if (orderButton != m_mapControlInfo.end()) orderButton->second->Destroy<IZelControl>(nullptr);
}

IZelDialog* CZelMainFrame::CreateRunDialog(const std::string& name) {
    auto create = m_miscDlgLibrary.Function<PFN_CreateZelDialog>("CreateZelDialog");
    return create ? create(name.c_str()) : nullptr;
}

void CZelMainFrame::DestroyRunDialog(const std::string& name, IZelDialog* dialog) {
    if (auto destroy = m_miscDlgLibrary.Function<PFN_DestroyZelDialog>("DestroyZelDialog"))
        destroy(name.c_str(), dialog);
}

CXMLParser* CZelMainFrame::GetXMLFile(const std::string& path, int& callerDeletes) {
    callerDeletes = 0;
    if (!m_pXMLCache) return nullptr;
    bool isNew = false;
    CXMLParser* parser = m_pXMLCache->GetXMLParser(path, &isNew);
    callerDeletes = isNew ? 1 : 0;
    return parser;
}

IZelForm* CZelMainFrame::GetDlgBarForm(int index) {
    if (index != 0 || !m_pFormDlgBar) return nullptr;
    try {
        return m_pFormDlgBar->GetForm();
    } catch (...) {
        return nullptr; // a bar whose form is going away
    }
}

extern "C" {
IZelMainFrame* CreateZelMainFrame() {
    try {
        return new CZelMainFrame;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void DestroyZelMainFrame(IZelMainFrame* frame) {
    delete frame;
}
}
