#pragma once
// The certificate library "ZelCA": signs requests with the user's certificate. Loaded by name
// from Bin by the form main frame (CreateZelCA / DestroyZelCA); the frame initialises each new
// object once.

#include "IZelBase.h"
#include "ZelMsg.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class IZelMainFrame;
struct ZelUserInfo;

class IZelCA : public IZelBase {
public:
    // The main window (owner of the library's boxes), the frame and the logged-in user.
    virtual void Init(zel::HWND parent, IZelMainFrame* frame, ZelUserInfo* userInfo) = 0;

    // Certificate records by ID number: four texts, the second the signing flag ("N..." or
    // "n...": the ID does not sign), the third the certificate password.
    using CARecord = std::array<std::string, 4>;
    using CARecords = std::map<std::string, CARecord>;

    // 2 when the certificate mode does not sign; otherwise the status of building (or taking a
    // pre-generated) signature block for the ID, read then with GetSignature.
    virtual int Sign(const std::string& idNo, const std::string& text) = 0;
    // The last signature block (length-prefixed fields) until FreeSignature.
    virtual std::string GetSignature() = 0;
    virtual void FreeSignature() = 0;
    virtual int ChangeCAPasswd(const std::string& first, const std::string& second, const std::string& third,
                               const std::string& fourth) = 0;
    // The certificate password of the ID (of the account's owner); empty when there is none.
    virtual std::string GetCAPasswdByID(const std::string& idNo) = 0;
    virtual std::string GetCAPasswdByAcc(const std::string& account) = 0;
    // The ID's record (the ID trimmed); false when there is none.
    virtual bool GetUserCAInfo(const std::string& idNo, CARecord& record) = 0;
    // Modes 2, 3 and 4 (4 first removes every record) store the records and restart the
    // signature pre-generation; false for other modes or when the records cannot be saved for the
    // next login. A password may be a script's password handle (CSecretVault), as in
    // CheckCAPasswd and SetUserCAInfo.
    virtual bool ProcessCAInfo(int mode, const CARecords& records) = 0;
    // Whether the ID (the account's owner) signs in the current certificate mode.
    virtual bool NeedSignByID(const std::string& idNo) = 0;
    virtual bool NeedSignByAcc(const std::string& account) = 0;
    // -5 without a certificate ID, -7 without its certificate file, else the result of opening
    // the certificate with the password.
    virtual int CheckCAPasswd(const std::string& idNo, const std::string& certId,
                              const std::string& password) = 0;
    // The ID's record (the ID trimmed) replaced by the four texts; removed; every record removed.
    // They change the records only: ProcessCAInfo saves them and prepares the signers again.
    virtual void SetUserCAInfo(const std::string& idNo, const std::string& text0, const std::string& text1,
                               const std::string& text2, const std::string& text3) = 0;
    virtual void RemoveUserCAInfo(const std::string& idNo) = 0;
    virtual void ClearUserCAInfo() = 0;
    // Asks the broker's certificate server about the certificate of each account owner of the
    // user (each once); true when every answer is valid. Waits with events flowing until the
    // check ends (at most about 30 s); a call during a check returns false at once.
    virtual bool CACheckValid(ZelUserInfo* userInfo) = 0;
    // The last answer or error text of the check.
    virtual std::string GetLastMessage() = 0;
    // After a check: five texts per certificate ending within 25 days (days left, personal ID,
    // account name, start and end of validity); the IDs whose certificate ended within 31 days.
    virtual std::vector<std::string> GetExpiringCerts() = 0;
    virtual std::vector<std::string> GetExpiredCerts() = 0;
    // Signs the order text for the ID as Sign does (SHA-256); -5 when the ID has no stored
    // certificate folder.
    virtual int SignOrder(const std::string& idNo, const std::string& text) = 0;
};

extern "C" {
IZelCA* CreateZelCA();
void DestroyZelCA(IZelCA* ca);
}
