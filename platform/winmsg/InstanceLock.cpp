#include "InstanceLock.h"

bool CInstanceLock::Acquire(const std::string& name) {
    std::string dir = CRuntimeDir::Path();
    return !dir.empty() && m_lock.TryLock(dir + "/" + CRuntimeDir::FileName("i-", name, ".lock"));
}
