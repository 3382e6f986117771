#pragma once
// One tab of an active-tab bar: the screen frame it stands for (0 for a form of a frame's tab
// group, which has no window of its own), the menu node (not owned, may be null) and a caption
// shown when there is no node. Callers pass their own; the bar keeps copies.

#include "ZelMsg.h"

#include <string>

struct ZelMenu;

struct ZelActTabItem {
    zel::HWND m_hWnd = 0;
    ZelMenu* m_pMenu = nullptr;
    std::string m_strCaption; // engine text
};
