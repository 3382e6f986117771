#include "ZelDDEPlugIn.h"

#include "ZelDDEMgr.h"

#include <QDebug>

CZelDDEPlugIn::CZelDDEPlugIn(IZelMainProc* mainProc) : m_pMainProc(mainProc) {}

// The manager's destructor destroys its window when it still exists.
CZelDDEPlugIn::~CZelDDEPlugIn() = default;

void CZelDDEPlugIn::Init(IZelMainFrame* frame, DestroyFunc destroy) {
    m_pMainFrame = frame;
    m_pDestroy = destroy;
}

int CZelDDEPlugIn::Start() {
    if (m_pMgr) return 1;
    auto mgr = std::make_unique<CZelDDEMgr>();
    switch (mgr->Create()) {
    case dde::CDdeServer::Outcome::Busy:
        qInfo("ZelDDE: the DDE service %s is served by another process", CDDECallback::kService);
        return 1;
    case dde::CDdeServer::Outcome::Failed:
        // Logged, not boxed: a start-up box would stop an unattended start.
        qWarning("ZelDDE creating failed!");
        break;
    case dde::CDdeServer::Outcome::Registered:
        qInfo("ZelDDE: DDE service %s registered", CDDECallback::kService);
        break;
    }
    mgr->m_pMainProc = m_pMainProc;
    mgr->m_pPlugIn = this;
    m_pMgr = std::move(mgr);
    return 1;
}

int CZelDDEPlugIn::Release() {
    if (m_pDestroy) m_pDestroy(this);
    return 0;
}

void CZelDDEPlugIn::OnEvent(const std::string& key, const uint8_t* data, long length) {
    if (m_pMgr) m_pMgr->OnRealtimeEvent(key, data, length);
}
