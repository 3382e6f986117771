#include "ZelDDEMgr.h"

#include <QDebug>

CZelDDEMgr::CZelDDEMgr() = default;

CZelDDEMgr::~CZelDDEMgr() {
    if (m_window) DestroyWindow();
}

dde::CDdeServer::Outcome CZelDDEMgr::Create() {
    // The service lock decides which process serves the user: a second one makes nothing.
    const dde::CDdeServer::Outcome outcome = m_server.RegisterService(CDDECallback::kService);
    if (outcome == dde::CDdeServer::Outcome::Busy) return outcome;
    m_window = std::make_unique<CMsgWindow>([this](const CMsg& msg) { return WindowProc(msg); });
    OnInitDialog();
    return outcome;
}

bool CZelDDEMgr::OnInitDialog() {
    m_window->SetName(kWindowName);
    return true;
}

bool CZelDDEMgr::DestroyWindow() {
    if (!m_window) return false;
    m_server.UnregisterService();
    m_window.reset();
    return true;
}

int64_t CZelDDEMgr::WindowProc(const CMsg& msg) {
    if (msg.message == zel::WM_CLOSE) DestroyWindow();
    return 0;
}

void CZelDDEMgr::OnTopicStart(const std::string&) {}

void CZelDDEMgr::OnTopicStop(const std::string&) {}
