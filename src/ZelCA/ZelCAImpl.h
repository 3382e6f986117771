#pragma once
// The CA interface: signatures and certificate-password services for the logged-in user. One
// prepared signer per personal ID of the user's CA records (CCaSigners); each Sign or SignOrder
// signs at call time with that ID's selected key, so no signature is ever handed out twice. The
// records' passwords and folders persist in the user's "edca.dat" (CCaSettings).

#include "IZelCA.h"
#include "ZelCA/CaLog.h"
#include "ZelCA/CaSigners.h"
#include "ZelCA/ValidityAnswer.h"

#include <string>

class CZelCAImpl : public IZelCA {
public:
    CZelCAImpl() = default;
    ~CZelCAImpl() override;

    void Init(zel::HWND parent, IZelMainFrame* frame, ZelUserInfo* userInfo) override;
    int Sign(const std::string& idNo, const std::string& text) override;
    std::string GetSignature() override { return m_strOutput; }
    void FreeSignature() override { m_strOutput.clear(); }
    int ChangeCAPasswd(const std::string& first, const std::string& second, const std::string& third,
                       const std::string& fourth) override;
    std::string GetCAPasswdByID(const std::string& idNo) override;
    std::string GetCAPasswdByAcc(const std::string& account) override;
    bool GetUserCAInfo(const std::string& idNo, CARecord& record) override;
    bool ProcessCAInfo(int mode, const CARecords& records) override;
    bool NeedSignByID(const std::string& idNo) override;
    bool NeedSignByAcc(const std::string& account) override;
    int CheckCAPasswd(const std::string& idNo, const std::string& certId, const std::string& password) override;
    void SetUserCAInfo(const std::string& idNo, const std::string& text0, const std::string& text1,
                       const std::string& text2, const std::string& text3) override;
    void RemoveUserCAInfo(const std::string& idNo) override;
    void ClearUserCAInfo() override;
    bool CACheckValid(ZelUserInfo* userInfo) override;
    std::string GetLastMessage() override { return m_strLastMessage; }
    std::vector<std::string> GetExpiringCerts() override { return m_lists.expiring; }
    std::vector<std::string> GetExpiredCerts() override { return m_lists.expired; }
    int SignOrder(const std::string& idNo, const std::string& text) override;

    // The CA mode of the user's flag: 1 PKCS#7, 2 no signing, 3 per-ID flags, 4 PKCS#1 with the
    // certificate; -1 (as 1) for any other flag.
    int Mode() const;
    // The empty signature block: four empty fields.
    static constexpr const char* kEmptyBlock = "0000000000000000";

private:
    // The stored passwords and folders for the IDs that have records.
    void LoadCAData();
    // Writes the records' passwords and folders and prepares every signer again.
    bool SaveCAData();
    void ResetSigners();
    // Signs the text with the ID's prepared key and appends the block; the result as Sign gives.
    int SignText(const std::string& id, const std::string& text, bool sha256);

    // Today as the broker's server says, else the local date (yyyymmdd).
    std::string Today() const;

    IZelMainFrame* m_pMainFrame = nullptr;
    ZelUserInfo* m_pUserInfo = nullptr;
    std::string m_strLastMessage;
    CValidityLists m_lists;
    bool m_bChecking = false;
    std::string m_strOutput;
    CCaLog m_log;
    CCaSigners m_signers{m_log};
};
