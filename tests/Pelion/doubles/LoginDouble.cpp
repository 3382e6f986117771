// Stands in for the login window module: records the calls of the communications process.
#include "IZelLogin.h"
#include "ModuleTrace.h"
#include "ZelExport.h"

namespace {

// Shows no window: most calls append a line with their argument to the module trace, so a test can
// check their order, and return a fixed value. The settings last handed in are kept and can be
// read back. The exported functions at the end create and delete the object, tracing both.
class CLoginDouble : public IZelLogin {
public:
    // Leaves the same trace line as a direct CreateModeless call, so the trace can't tell the two
    // apart.
    int Create(zel::HWND parent) override { return CreateModeless(parent); }
    int ShowWindow(int command) override {
        TraceCall("login ShowWindow " + std::to_string(command));
        return 1;
    }
    void Close() override { TraceCall("login Close"); }
    int DoModal() override { return 0; }
    int CreateModeless(zel::HWND parent) override {
        m_hwnd = parent;
        TraceCall("login CreateModeless");
        return 1;
    }
    void SetLoginState(int state) override { TraceCall("login SetLoginState " + std::to_string(state)); }
    void ShowMessage(std::string text) override { TraceCall("login ShowMessage " + text); }
    void SetLoginInfo(ConnSettings settings) override {
        m_settings = settings;
        TraceCall("login SetLoginInfo " + settings.m_strUserID);
    }
    // Points into this object, so the pointer ends with DestroyZelLogin, and a later SetLoginInfo
    // changes what it shows.
    ConnSettings* GetLoginInfo() override { return &m_settings; }
    void SetAutoLogin() override { TraceCall("login SetAutoLogin"); }
    void EnableControls(int enable) override { TraceCall("login EnableControls " + std::to_string(enable)); }
    zel::HWND GetHwnd() override { return 0; }

private:
    ConnSettings m_settings;
    zel::HWND m_hwnd = 0;
};

} // namespace

extern "C" ZEL_EXPORT IZelLogin* CreateZelLogin() {
    TraceCall("login create");
    return new CLoginDouble;
}

extern "C" ZEL_EXPORT void DestroyZelLogin(IZelLogin* login) {
    TraceCall("login destroy");
    delete login;
}
