#pragma once
// The account lists all account combos of the process share: the account cache built once from
// the logged-in user's account records, the group names in the order first met, each group's
// accounts, the text chosen last in any combo, and the reload flag the account picker reads.
// Touched on the user-interface thread only.

#include "AccColumns.h"
#include "ZelAccGroupInfo.h"

#include <map>
#include <string>
#include <vector>

struct ZelUserInfo;

class CAccountLists {
public:
    static CAccountLists& Instance();
    // Back to the state after loading (tests).
    static void Reset();

    // Adds the user's account records: one entry per account code (a later record of a code
    // only gives it its sub-account code), every record with a group into that group.
    void LoadAccounts(const ZelUserInfo& user);
    // Empties the account list, the group names and the groups (RELOAD "1" and "4").
    void Clear();
    bool IsGroupName(const std::string& name) const;
    void BringToTopShared(const std::string& code) { m_accounts.MoveCodeToTop(code); }

    ZelAccColumns m_accounts;
    std::vector<std::string> m_arrGroup;
    std::map<std::string, ZelAccGroupInfo> m_mapGroup;
    std::string m_strLastSel;
    int m_nReloadFlag = 0;
};
