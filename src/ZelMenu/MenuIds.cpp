#include "MenuIds.h"

#include "ZelCommon/Prompt.h"

#include <cstdio>

namespace zelmenu {
namespace {
int Next(int& counter, int last, const char* kind) {
    if (counter <= last) return counter++;
    static bool told = false;
    if (!told) {
        told = true;
        std::fprintf(stderr, "ZelMenu: no %s command id left past %d\n", kind, last);
        CPrompt::Show(std::string("Too many ") + kind + " items: the rest get no command.");
    }
    return 0;
}
} // namespace

int NextMenuId() {
    static int counter = 7800;
    return Next(counter, 9000, "menu");
}

static int g_toolBarCounter = 9900;

int NextToolBarId() {
    return Next(g_toolBarCounter, 10900, "tool-bar");
}

int PeekToolBarId() {
    return g_toolBarCounter;
}
} // namespace zelmenu
