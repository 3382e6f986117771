#pragma once
// A SoftHSM token in a temporary folder for the PKCS#11 tests: SOFTHSM2_CONF points at its own
// configuration while the object lives. SoftHSM moves an initialised token to a slot of its own
// numbering, never slot 0, so callers must find the token rather than assume a slot.

#include "TempDir.h"

#include <cstdlib>
#include <string>

class SoftHsmToken {
public:
    static constexpr const char* kModule = "/usr/lib/softhsm/libsofthsm2.so";
    static constexpr const char* kPin = "246810";

    SoftHsmToken() {
        const char* old = std::getenv("SOFTHSM2_CONF");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        const std::string tokens = m_dir.str() + "/tokens";
        std::filesystem::create_directories(tokens);
        m_dir.Write("softhsm2.conf", "directories.tokendir = " + tokens +
                                          "\nobjectstore.backend = file\nlog.level = ERROR\n");
        ::setenv("SOFTHSM2_CONF", (m_dir.str() + "/softhsm2.conf").c_str(), 1);
        const std::string command = std::string("softhsm2-util --init-token --free --label zelta --pin ") + kPin +
                                    " --so-pin 13579 >/dev/null 2>&1";
        m_ready = std::system(command.c_str()) == 0;
    }
    ~SoftHsmToken() {
        if (m_hadOld)
            ::setenv("SOFTHSM2_CONF", m_old.c_str(), 1);
        else
            ::unsetenv("SOFTHSM2_CONF");
    }
    SoftHsmToken(const SoftHsmToken&) = delete;
    SoftHsmToken& operator=(const SoftHsmToken&) = delete;

    // False when softhsm2-util failed.
    bool Ready() const { return m_ready; }

private:
    TempDir m_dir;
    std::string m_old;
    bool m_hadOld = false;
    bool m_ready = false;
};
