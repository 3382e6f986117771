// A class name that two libraries both hold (the UI shell and the chart each have a layout
// manager). Built twice, once per library, each time with its own owner text and entry name.
#include "ZelExport.h"

namespace {
const char* const kOwner = ZEL_LAYOUT_OWNER;
} // namespace

class CLayoutMgr {
public:
    CLayoutMgr();
    virtual ~CLayoutMgr();
    virtual const char* Owner() const;
    const char* Describe() const;

private:
    const char* m_owner;
};

CLayoutMgr::CLayoutMgr() : m_owner(kOwner) {}
CLayoutMgr::~CLayoutMgr() = default;
const char* CLayoutMgr::Owner() const {
    return m_owner;
}
const char* CLayoutMgr::Describe() const {
    return Owner();
}

// The library's own entry: which library's layout manager code ran.
extern "C" ZEL_EXPORT const char* ZEL_LAYOUT_ENTRY() {
    const CLayoutMgr manager;
    return manager.Describe();
}
