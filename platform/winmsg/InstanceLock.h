#pragma once
// One running instance per user and name: an flock on a file in the runtime folder, taken
// without waiting and released by the kernel when the holder dies. Pass a name that already
// carries the installation (CEnvMgr::GetZelWndName("ZeltaSem")) for one instance per
// installation.

#include "RuntimeDir.h"
#include "winmsg/WinMsgApi.h"

#include <string>

class ZEL_WINMSG_API CInstanceLock {
public:
    enum class Outcome { Acquired, Busy, NoRuntimeFolder };

    // At once: Busy when another process holds the lock.
    Outcome TryAcquire(const std::string& name);
    bool Acquire(const std::string& name) { return TryAcquire(name) == Outcome::Acquired; }
    void Release() { m_lock.Release(); }
    bool IsHeld() const { return m_lock.IsLocked(); }

private:
    CLockFile m_lock;
};
