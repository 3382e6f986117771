#pragma once
// The process-wide command-id counters. Ids only grow, across every file read, so no two menu
// items or tool-bar items of the process share one. The main client routes 7800..9000 to menu
// items and 9900..10900 to tool-bar items; an id past its range is refused (0) with one log line
// and one box, so nothing is routed to the wrong kind.

namespace zelmenu {
// Held by every menu and tool-bar object. When the last one goes no item of the process keeps an
// id, so numbering starts again: the module stays loaded for the life of the process, and its
// counters with it.
class CIdHolder {
public:
    CIdHolder();
    ~CIdHolder();
    CIdHolder(const CIdHolder&) : CIdHolder() {}
    CIdHolder& operator=(const CIdHolder&) { return *this; }
};

int NextMenuId();
int NextToolBarId();
// The id the next tool-bar item will get.
int PeekToolBarId();
} // namespace zelmenu
