// A plug-in library as the main client finds it by name: it counts its instances and records
// the form main frame it was initialised with.
#include "IZelPlugIn.h"

#include <atomic>

namespace {
std::atomic<int> g_live{0};
std::atomic<int> g_created{0};

class CTestPlugIn : public IZelPlugIn {
public:
    explicit CTestPlugIn(IZelMainProc* proc) : m_proc(proc) { ++g_live, ++g_created; }
    ~CTestPlugIn() override { --g_live; }
    void Init(IZelMainFrame* frame, DestroyFunc destroy) override {
        m_frame = frame;
        m_destroy = destroy;
    }
    int Start() override { return m_started = 1; }
    int Release() override {
        m_destroy(this);
        return 1;
    }
    void OnEvent(const std::string&, const uint8_t*, long) override {}

    IZelMainProc* m_proc;
    IZelMainFrame* m_frame = reinterpret_cast<IZelMainFrame*>(1);
    DestroyFunc m_destroy = nullptr;
    int m_started = 0;
};
} // namespace

extern "C" __attribute__((visibility("default"))) IZelPlugIn* CreateMainTestPlugIn(IZelMainProc* proc) {
    return new CTestPlugIn(proc);
}
extern "C" __attribute__((visibility("default"))) void DestroyMainTestPlugIn(IZelPlugIn* plugIn) {
    delete plugIn;
}
// What the tests read back: live and created instances, and the last one's Init and Start.
extern "C" __attribute__((visibility("default"))) int MainTestPlugInLive() {
    return g_live;
}
extern "C" __attribute__((visibility("default"))) int MainTestPlugInCreated() {
    return g_created;
}
extern "C" __attribute__((visibility("default"))) int MainTestPlugInState(IZelPlugIn* plugIn,
                                                                          IZelMainFrame** frame) {
    auto* test = static_cast<CTestPlugIn*>(plugIn);
    *frame = test->m_frame;
    return test->m_started && test->m_destroy == &DestroyMainTestPlugIn;
}
