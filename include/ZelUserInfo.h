#pragma once
// The logged-in user and the user's trading accounts, filled by the main program from the login
// block and the account-list replies and read by the modules it hands them to (through the form
// main frame). Texts are engine text (Big5).

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

// One trading account: 18 texts in a fixed order.
struct ZelAccInfo {
    enum Field {
        FirstKey, // group key of the list, trimmed
        SecondKey,
        PersonID,  // owner id, trimmed
        Market,    // "S", "F", "O"
        BrokerID,  // 7
        AccntNum,  // 7
        AccntName, // trimmed
        BankAccnt,
        TSE,
        OTC,
        Credit,
        Reserved,
        FlagA,
        FlagB,
        DayTrade,
        AccntNum_S,
        Age,
        Aging,
        FieldCount
    };
    std::array<std::string, FieldCount> m_strField;

    std::string& operator[](Field field) { return m_strField[field]; }
    const std::string& operator[](Field field) const { return m_strField[field]; }
    // Market, broker id and account number joined: the key by which accounts are named.
    std::string Key() const { return m_strField[Market] + m_strField[BrokerID] + m_strField[AccntNum]; }
};

struct ZelUserInfo {
    std::string m_strUserID;      // trimmed; scripts may replace it
    std::string m_strLoginUserID; // the id of the login, which stays
    std::string m_strPasswd;      // login field 2
    std::string m_strIDNo;        // login field 3
    std::string m_strName;        // trimmed
    std::string m_strLevel;       // login field 5
    std::string m_strUserCode;    // login field 6, a three-character code ("220", "870", ...)
    std::string m_strCAFlag;      // certificate flag
    std::string m_strField8;
    std::string m_strField9;
    std::string m_strServerIP; // login field 10
    std::string m_strUserIP;   // login field 11
    int m_nLoginKind = 0;      // 1, or 2 for the broker's staff
    std::string m_strSpare1;
    std::string m_strSpare2;
    std::vector<ZelAccInfo> m_arrAccInfo;
    // Certificate records by owner id: four texts, the second the owner's certificate flag.
    std::map<std::string, std::array<std::string, 4>> m_mapCAInfo;
    // Right words; the first is the rights mask (0x40000000: started offline).
    std::array<uint32_t, 4> m_dwRight{};
    int m_bLoaded = 0;
    int m_nUserType = 0; // user-type code: 11, 12, 13, 14, 30, 40, 50, 60, ...
    std::string m_strChangePasswd;
    std::string m_strNotice;
    std::string m_strLogoutNotice;
    std::string m_strWarrant;
    std::string m_strMarketOrder;
    // The tag of the current main-server session, which every signed order names; the
    // communications process sends it after the login block and after each re-login.
    std::string m_strSessionTag;

    static constexpr uint32_t kOfflineStart = 0x40000000;

    // Whether the account text names the row: market letter, broker id and account number
    // joined, both sides trimmed of blanks, compared without regard to case. Every account
    // comparison of the order buttons and the CA interface goes through it, so an account typed
    // in other letters or with blanks around it cannot pass one test and fail another.
    static bool MatchAccount(const ZelAccInfo& info, const std::string& account) {
        const std::string key = Trim(info.Key());
        const std::string wanted = Trim(account);
        return key.size() == wanted.size() && strncasecmp(key.data(), wanted.data(), key.size()) == 0;
    }

    // The trimmed owner id of the first matching account; empty when there is none.
    std::string GetIdByAccount(const std::string& account) const {
        const ZelAccInfo* info = FindAccount(account);
        return info ? Trim((*info)[ZelAccInfo::PersonID]) : std::string();
    }

    // The electronic-account flag of the first matching account ("N": a virtual electronic
    // account, which may not order); "Y" when the account is not in the list.
    std::string GetEAccFlagByAccount(const std::string& account) const {
        const ZelAccInfo* info = FindAccount(account);
        return info ? (*info)[ZelAccInfo::FlagB] : std::string("Y");
    }

    const ZelAccInfo* FindAccount(const std::string& account) const {
        for (const ZelAccInfo& info : m_arrAccInfo)
            if (MatchAccount(info, account)) return &info;
        return nullptr;
    }

private:
    static std::string Trim(const std::string& text) {
        const auto first = text.find_first_not_of(" \t");
        if (first == std::string::npos) return {};
        return text.substr(first, text.find_last_not_of(" \t") - first + 1);
    }
};
