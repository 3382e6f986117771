// The certificate library as the frame loads it by name, keeping its records in memory and
// signing with a readable block, so that tests see what was signed for whom.

#include "TestCA.h"

#include "ZelExport.h"
#include "ZelUserInfo.h"

namespace {
CTestCAState g_ca;

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

class CCADouble : public IZelCA {
public:
    void Init(zel::HWND, IZelMainFrame*, ZelUserInfo* user) override { m_user = user; }
    int Sign(const std::string& idNo, const std::string& text) override {
        g_ca.log.push_back("sign " + idNo + " " + text);
        if (g_ca.mode == "0") return 2;
        g_ca.signature = std::to_string(idNo.size()) + idNo + std::to_string(text.size()) + text;
        return g_ca.signStatus;
    }
    std::string GetSignature() override { return g_ca.signature; }
    void FreeSignature() override { g_ca.signature.clear(); }
    int ChangeCAPasswd(const std::string& a, const std::string& b, const std::string& c,
                       const std::string& d) override {
        g_ca.log.push_back("change " + a + "," + b + "," + c + "," + d);
        return 1;
    }
    std::string GetCAPasswdByID(const std::string& idNo) override {
        auto it = g_ca.records.find(Trimmed(idNo));
        return it == g_ca.records.end() ? std::string() : it->second[2];
    }
    std::string GetCAPasswdByAcc(const std::string& account) override {
        return GetCAPasswdByID(Owner(account));
    }
    bool GetUserCAInfo(const std::string& idNo, CARecord& record) override {
        auto it = g_ca.records.find(Trimmed(idNo));
        if (it == g_ca.records.end()) return false;
        record = it->second;
        return true;
    }
    bool ProcessCAInfo(int mode, const CARecords& records) override {
        if (mode < 2 || mode > 4 || !g_ca.acceptRecords) return false;
        if (mode == 4) g_ca.records.clear();
        for (const auto& [id, record] : records)
            g_ca.records[id] = record;
        return true;
    }
    bool NeedSignByID(const std::string& idNo) override {
        if (g_ca.mode == "0") return false;
        if (g_ca.mode != "I" && g_ca.mode != "S") return true;
        auto it = g_ca.records.find(Trimmed(idNo));
        if (it == g_ca.records.end()) return false;
        const std::string& flag = it->second[1];
        return flag.empty() || (flag[0] != 'N' && flag[0] != 'n');
    }
    bool NeedSignByAcc(const std::string& account) override { return NeedSignByID(Owner(account)); }
    int CheckCAPasswd(const std::string&, const std::string& certId, const std::string&) override {
        if (certId.empty()) return -5;
        return certId == "missing" ? -7 : g_ca.checkResult;
    }
    void SetUserCAInfo(const std::string& idNo, const std::string& a, const std::string& b, const std::string& c,
                       const std::string& d) override {
        g_ca.records[Trimmed(idNo)] = {a, b, c, d};
    }
    void RemoveUserCAInfo(const std::string& idNo) override { g_ca.records.erase(Trimmed(idNo)); }
    void ClearUserCAInfo() override { g_ca.records.clear(); }
    bool CACheckValid(ZelUserInfo*) override { return false; }
    std::string GetLastMessage() override { return {}; }
    std::vector<std::string> GetExpiringCerts() override { return {}; }
    std::vector<std::string> GetExpiredCerts() override { return {}; }
    int SignOrder(const std::string& idNo, const std::string& text) override { return Sign(idNo, text); }

private:
    std::string Owner(const std::string& account) const {
        return m_user ? m_user->GetIdByAccount(account) : "";
    }
    ZelUserInfo* m_user = nullptr;
};
} // namespace

extern "C" ZEL_EXPORT IZelCA* CreateZelCA() {
    return new CCADouble;
}
extern "C" ZEL_EXPORT void DestroyZelCA(IZelCA* ca) {
    delete ca;
}
extern "C" ZEL_EXPORT CTestCAState* ZelTestCA() {
    return &g_ca;
}
