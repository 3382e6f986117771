// A module with one factory pair that counts its live objects.
#include "TestModule.h"

namespace {
int g_live = 0;
struct CTestObject : ITestObject {
    CTestObject() { ++g_live; }
    ~CTestObject() override { --g_live; }
    int Value() override { return 42; }
};
}  // namespace

extern "C" {
ITestObject* CreateZelTestModule() { return new CTestObject; }
void DestroyZelTestModule(ITestObject* object) { delete object; }
int LiveZelTestObjects() { return g_live; }
}
