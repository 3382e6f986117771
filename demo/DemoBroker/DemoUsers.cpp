#include "DemoBroker/DemoUsers.h"

#include "ZelCommon/text/LiteralText.h"

namespace {

// Accounts are listed under their group (the first list key): the account selectors offer the
// groups beside the accounts.
const char kStockGroup[] = "證券戶";
const char kFuturesGroup[] = "期貨戶";

CDemoAccount Securities(const std::string& owner, const std::string& account, const char* name,
                        const char* group = kStockGroup) {
    return {Big5(group), owner, "S", "9A95", account, Big5(name), "8120001234567", "Y", "Y", "Y", "Y"};
}

CDemoAccount Futures(const std::string& owner, const std::string& account, const char* name) {
    return {Big5(kFuturesGroup), owner, "F", "F029000", account, Big5(name), "8120007654321", "N", "N", "N", "Y"};
}

// One user of each group text (ninth character of the id: other, 2-4, 5-6, 7-9), both login
// kinds, both rights sets, one user without accounts, and one who logs in by person id and must
// confirm its certificate: its accounts are listed under that id. DEMO00023 and E123456784 (who
// own certificates from the start) sign every order; the others sign nothing.
std::vector<CDemoUser> MakeUsers() {
    return {
        {"DEMO01",
         1,
         "999",
         "A123456789",
         Big5("王小明"),
         // A futures sub-account beside the futures account, and a stock account in no group.
         {Securities("A123456789", "0012345", "王小明"), Futures("A123456789", "0100201", "王小明"),
          Futures("A123456789", "0100209", "王小明"), Securities("A123456789", "0012399", "王小明", "")}},
        {"DEMO00023",
         1,
         "370",
         "B223456781",
         Big5("陳美玲"),
         {Securities("B223456781", "0023456", "陳美玲")},
         false,
         "Y"},
        {"DEMO000052",
         2,
         "370",
         "C123456782",
         Big5("林志豪"),
         {Securities("C123456782", "0034567", "林志豪"), Futures("C123456782", "0100302", "林志豪")},
         false,
         "N",
         "2"},
        {"DEMO000071", 2, "999", "D223456783", Big5("張家瑜"), {}},
        {"E123456784",
         1,
         "999",
         "E123456784",
         Big5("黃淑芬"),
         {Securities("E123456784", "0045678", "黃淑芬", "E123456784")},
         true,
         "Y"},
    };
}

} // namespace

const std::vector<CDemoUser>& CDemoUsers::All() {
    static const std::vector<CDemoUser> users = MakeUsers();
    return users;
}

const CDemoUser* CDemoUsers::Find(const std::string& userId) {
    for (const CDemoUser& user : All())
        if (user.id == userId) return &user;
    return nullptr;
}

const std::vector<CDemoAccount>& CDemoUsers::AccountsOf(const std::string& userId) {
    static const std::vector<CDemoAccount> none;
    const CDemoUser* user = Find(userId);
    return user ? user->accounts : none;
}

bool CDemoUsers::Owns(const std::string& userId, const std::string& market, const std::string& brokerId,
                      const std::string& account) {
    for (const CDemoAccount& a : AccountsOf(userId))
        if (a.market == market && a.brokerId == brokerId && a.account == account) return true;
    return false;
}

QStringList CDemoUsers::TradingAccounts(const QString& userId) {
    QStringList accounts;
    for (const CDemoAccount& account : AccountsOf(userId.toStdString()))
        accounts << QString::fromStdString(account.brokerId + account.account);
    return accounts;
}

std::string CDemoUsers::OwnerOf(const std::string& userId, const std::string& account) {
    for (const CDemoAccount& a : AccountsOf(userId))
        if (a.brokerId + a.account == account) return a.ownerId;
    return {};
}

std::string CDemoUsers::CaFlagOf(const CDemoUser& user, const std::string& ownerId) {
    return user.confirmsCertificate && ownerId == user.id ? "Y" : "N";
}

bool CDemoUsers::SignatureDue(const std::string& userId, const std::string& ownerId) {
    const CDemoUser* user = Find(userId);
    if (!user || user->loginKind == 2) return false;
    if (user->caMode == "Y") return true;
    if (user->caMode == "S" || user->caMode == "I") return CaFlagOf(*user, ownerId) != "N";
    return false;
}
