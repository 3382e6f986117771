#pragma once
// One outstanding request of the frame's time-out list.

#include "ZelMsg.h"

#include <string>

class CTimeOutInfo {
public:
    zel::HWND m_hReplyWnd = 0;
    std::string m_strRequestKey;
    int m_nSequence = 0;
    // The tick count at which the request times out.
    int m_nDeadline = 0;
};
