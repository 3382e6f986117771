// A module with one factory pair that counts its live objects.
#include "TestModule.h"
#include "ZelExport.h"

namespace {
int g_live = 0;
struct CTestObject : ITestObject {
    CTestObject() { ++g_live; }
    ~CTestObject() override { --g_live; }
    int Value() override { return 42; }
};
}  // namespace

extern "C" {
ZEL_EXPORT ITestObject* CreateZelTestModule() { return new CTestObject; }
ZEL_EXPORT void DestroyZelTestModule(ITestObject* object) { delete object; }
ZEL_EXPORT int LiveZelTestObjects() { return g_live; }
}
