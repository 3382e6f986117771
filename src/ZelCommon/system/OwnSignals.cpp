#include "ZelCommon/system/OwnSignals.h"

#include <array>
#include <csignal>
#include <cstddef>

namespace zel {
namespace {

struct Kept {
    int signal = 0;
    struct sigaction action {};
};

// Recorded and restored on the thread that runs the program's own code (the UI thread).
std::array<Kept, 4> g_kept;
std::size_t g_count = 0;

bool SameHandler(const struct sigaction& a, const struct sigaction& b) {
    return a.sa_handler == b.sa_handler && a.sa_flags == b.sa_flags;
}

} // namespace

void KeepSignalHandler(int signal) {
    Kept* slot = nullptr;
    for (std::size_t k = 0; k < g_count && !slot; ++k)
        if (g_kept[k].signal == signal) slot = &g_kept[k];
    if (!slot) {
        if (g_count == g_kept.size()) return;
        slot = &g_kept[g_count++];
    }
    slot->signal = signal;
    slot->action = {};
    ::sigaction(signal, nullptr, &slot->action);
}

void RestoreSignalHandlers() {
    sigset_t kept;
    sigemptyset(&kept);
    for (std::size_t k = 0; k < g_count; ++k) {
        struct sigaction now {};
        ::sigaction(g_kept[k].signal, nullptr, &now);
        if (!SameHandler(now, g_kept[k].action)) ::sigaction(g_kept[k].signal, &g_kept[k].action, nullptr);
        sigaddset(&kept, g_kept[k].signal);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &kept, nullptr);
}

} // namespace zel
