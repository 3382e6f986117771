#pragma once
// The demo gateway's rules for a new PFX password, stored as settings (so nothing is fetched).

#include "gateway/GatewaySettings.h"

inline void SetGatewayPfxRules() {
    Vantor::SetSetting("pfx.pwd.prompt", "憑證檔密碼長度 8 至 10 碼, 須含數字及大寫英文字母");
    Vantor::SetSetting("pfx.pwd.minLen", "8");
    Vantor::SetSetting("pfx.pwd.maxLen", "10");
    Vantor::SetSetting("pfx.pwd.digit", "Y");
    Vantor::SetSetting("pfx.pwd.UCAlph", "Y");
    Vantor::SetSetting("pfx.pwd.LCAlph", "N");
}
