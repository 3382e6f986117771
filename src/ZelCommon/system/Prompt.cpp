#include "ZelCommon/system/Prompt.h"

#include "ZelCommon/UtilLib.h"
#include "ZelCommon/system/PromptEscape.h"
#include "ZelCommon/system/TermSignal.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {

std::mutex g_mutex;
CPrompt::Handler g_handler;

int FirstButton(uint32_t flags) {
    switch (flags & 0x0F) {
    case zel::MB_ABORTRETRYIGNORE:
        return zel::IDABORT;
    case zel::MB_YESNOCANCEL:
    case zel::MB_YESNO:
        return zel::IDYES;
    case zel::MB_RETRYCANCEL:
        return zel::IDRETRY;
    default:
        return zel::IDOK;
    }
}

}  // namespace

int zel::EscapeAnswer(uint32_t flags) {
    switch (flags & 0x0F) {
    case zel::MB_OKCANCEL:
    case zel::MB_ABORTRETRYIGNORE:
    case zel::MB_YESNOCANCEL:
    case zel::MB_RETRYCANCEL:
        return zel::IDCANCEL;
    case zel::MB_YESNO:
        return zel::IDNO;
    default: // a box of OK alone
        return zel::IDOK;
    }
}

int CPrompt::Show(const std::string& text, const std::string& caption, uint32_t flags) {
    // Told to stop, the program shows no more boxes: each would hold the close in its own loop.
    if (CTermSignal::Caught()) return zel::EscapeAnswer(flags);
    Handler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    if (handler)
        return handler(text, caption, flags);
    const std::string shown = flags & zel::MB_UTF8TEXT ? text : CUtilLib::ANSItoUTF8(text);
    std::fprintf(stderr, "[%s] %s\n", CUtilLib::ANSItoUTF8(caption).c_str(), shown.c_str());
    return FirstButton(flags);
}

bool CPrompt::HasHandler() {
    std::lock_guard lock(g_mutex);
    return static_cast<bool>(g_handler);
}

CPrompt::Handler CPrompt::SetHandler(Handler handler) {
    std::lock_guard lock(g_mutex);
    return std::exchange(g_handler, std::move(handler));
}
