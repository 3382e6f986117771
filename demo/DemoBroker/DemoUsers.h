#pragma once
// The demo broker's users and their trading accounts: a fixed table, so that the servers and the
// demo market's order rules agree on who owns which account. Passwords are not here: they are
// drawn at installation time and kept only as hashes (CPasswordStore).

#include <QStringList>

#include <string>
#include <vector>

struct CDemoAccount {
    std::string listKey;  // first list key: the group the account is listed under
    std::string ownerId;  // person id of the owner
    std::string market;   // "S" securities, "F" futures
    std::string brokerId; // 7 characters
    std::string account;  // 7 digits
    std::string name;     // Big5
    std::string bankAccount;
    std::string tse, otc, credit, dayTrade; // "Y" or "N"
};

struct CDemoUser {
    std::string id;
    int loginKind = 1;    // 2 answers the kind flag "Y"
    std::string rights;   // three digits, e.g. "370"
    std::string secondId; // person id
    std::string name;     // Big5
    std::vector<CDemoAccount> accounts;
    // Whether its certificate list marks its own id (a login by person id) as one to confirm:
    // the main client then signs with the user's certificate before it starts.
    bool confirmsCertificate = false;
    // The certificate mode of the login: "Y" signs every order, "S" and "I" sign for the ids
    // whose flag asks for it ("S" with PKCS#1), "N" signs nothing.
    std::string caMode = "N";
    // The edition of the login window ("登入版本", the index of its choice) the user logs in
    // with: staff with rights 370 are let in on edition 2 only.
    std::string edition = "0";
};

class CDemoUsers {
public:
    static const std::vector<CDemoUser>& All();
    // Exact, case-sensitive match of the user id; null when there is no such user.
    static const CDemoUser* Find(const std::string& userId);
    // The user's accounts; empty for an unknown user.
    static const std::vector<CDemoAccount>& AccountsOf(const std::string& userId);
    // Whether the account (market, broker id, account number) belongs to the user.
    static bool Owns(const std::string& userId, const std::string& market, const std::string& brokerId,
                     const std::string& account);
    // The accounts the user may order on, as order requests name them: broker id and account
    // number.
    static QStringList TradingAccounts(const QString& userId);
    // The user name of the CONNECT proxy; it is no trading user.
    static const char* ProxyUser() { return "proxy"; }
    // The owner id of a trading account (broker id and account number joined, as order requests
    // name it); empty when no user has it.
    static std::string OwnerOf(const std::string& userId, const std::string& account);
    // Whether the user's orders for the account owner's id must carry a signature block.
    static bool SignatureDue(const std::string& userId, const std::string& ownerId);
    // The certificate flag of an owner id in the user's certificate list.
    static std::string CaFlagOf(const CDemoUser& user, const std::string& ownerId);
};
