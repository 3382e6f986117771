#pragma once
// The DDE plug-in object: Main loads "ZelDDE" at the end of its main window's creation and
// starts it, which makes the manager and with it the DDE service "ZELDDE".

#include "IZelPlugIn.h"

#include <memory>

class CZelDDEMgr;

class CZelDDEPlugIn : public IZelPlugIn {
public:
    explicit CZelDDEPlugIn(IZelMainProc* mainProc);
    ~CZelDDEPlugIn() override;

    void Init(IZelMainFrame* frame, DestroyFunc destroy) override;
    // Makes the manager unless one exists; always 1.
    int Start() override;
    int Release() override;
    void OnEvent(const std::string& key, const uint8_t* data, long length) override;

    CZelDDEMgr* GetMgr() const { return m_pMgr.get(); }

private:
    IZelMainFrame* m_pMainFrame = nullptr;  // kept, never used
    IZelMainProc* m_pMainProc = nullptr;
    DestroyFunc m_pDestroy = nullptr;
    std::unique_ptr<CZelDDEMgr> m_pMgr;
};
