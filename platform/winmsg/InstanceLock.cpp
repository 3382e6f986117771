#include "InstanceLock.h"

CInstanceLock::Outcome CInstanceLock::TryAcquire(const std::string& name) {
    std::string dir = CRuntimeDir::Path();
    if (dir.empty())
        return Outcome::NoRuntimeFolder;
    return m_lock.TryLock(dir + "/" + CRuntimeDir::FileName("i-", name, ".lock")) ? Outcome::Acquired
                                                                                 : Outcome::Busy;
}
