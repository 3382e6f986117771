#pragma once
// Whether the browser engine (Qt WebEngine) can start in this process. It refuses to run as root
// with its sandbox on; the programs and controls that need it ask first and tell the user the
// remedy instead of showing an empty window.

#include "ZelCommon/ZelCommonApi.h"

#include <string>

class ZEL_COMMON_API CWebEngineCheck {
public:
    // Empty when the engine can start; otherwise what stops it and the remedy, as UTF-8 text
    // for a message box.
    static std::string StartProblem();
};
