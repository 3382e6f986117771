#pragma once
// The program that runs before the communications process: one instance per user and
// installation, waits until no client program has a window, installs what the version manager
// left in Temp/Down for a restart and starts the communications process.

#include "winmsg/InstanceLock.h"

#include <string>

class CUpdateLauncher {
public:
    static constexpr const char* kCaption = "UpdateLauncher";

    // rerun: started by the communications process for a restart. Returns the exit code, -1 or 0.
    int Run(bool rerun);

    // 1 when neither the main client nor the communications process has a window, 0 when one
    // is still there after the given seconds.
    int WaitGone(int seconds) const;

private:
    std::string m_mainClass;
    std::string m_commTitle;
    CInstanceLock m_lock; // held until the launcher ends
};
