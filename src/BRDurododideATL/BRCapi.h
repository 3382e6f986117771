#pragma once
// The signing component as a C++ class. Each object has its own core: error state, selected
// certificate, presets, stores; two objects never share them, nor do they share them with the
// exported functions. Texts are UTF-8, results are values; the methods do what the exported
// functions of the same names do, and stand in the order of the component's interface. Dialogs
// show only on the application's thread (elsewhere they count as cancelled, 5070).

#include "BRDurododideATL/BRCapiApi.h"

#include <memory>
#include <string>

class CCapiCore;
class CQtSignPrompter;

class ZEL_BRCAPI_API BRCapi {
public:
    // A flag of signPkcs7v2 and signP1v2: SHA-256 in place of the designed digest.
    static constexpr int kSha256 = 0x10000;

    BRCapi();
    ~BRCapi();
    BRCapi(const BRCapi&) = delete;
    BRCapi& operator=(const BRCapi&) = delete;

    std::string getVersion();
    int getErrorCode();
    std::string getErrorMessage();
    int getCapiErrorCode();
    std::string getCapiErrorMsg();
    std::string getUserHome();
    std::string getP12FinalPath(const std::string& idno);
    std::string getWindowsSystemName();
    std::string selectPath(const std::string& title);
    int selectUser(const std::string& idno, const std::string& certDN);
    void setDefaultCertType(const std::string& certType);
    void setDefaultP12FileName(const std::string& p12Filename);
    void alertTobeSignContent(int mode);
    std::string getCurrentP12FileName(const std::string& idno);
    void clearSelect();
    int selectUser2(const std::string& idno, const std::string& certDN, const std::string& pfxFileName,
                    const std::string& pfxPass);
    int selectUser3(const std::string& idno, const std::string& certDN, const std::string& pfxFileName,
                    const std::string& pfxPass);
    void setDefaultJvmVersion(const std::string& jvmVersion);
    std::string getCurrentJvmVersion();
    int checkJvmVersion();
    std::string createPkcs10(const std::string& idno, int keyBits, const std::string& p8FileName);
    int installCert(const std::string& idno, const std::string& certB64);
    int installCert2(const std::string& idno, const std::string& certB64, const std::string& pfxFilePath);
    int p12Import(const std::string& idno, const std::string& certDN);
    int checkP12Imported(const std::string& idno);
    int p12Export(const std::string& idno, const std::string& path);
    std::string p12ExportMobile(const std::string& idno, const std::string& certDN);
    std::string getExportedP12FileName();
    int presetPasswdLengthRange(int min, int max);
    int presetPasswdForm(const std::string& passFormTitle, const std::string& passwdLabel);
    int presetChangePasswdForm(const std::string& changePassFormTitle, const std::string& changePassOldLabel,
                               const std::string& changePassNewLabel,
                               const std::string& changePassRetryLabel);
    int changePfxPasswdByIdno(const std::string& idno);
    int changePfxPasswd(const std::string& pfxFileName);
    std::string getCert();
    std::string getCertSubject();
    std::string getCertIssuer();
    std::string getCertSerial();
    std::string getCertFinger();
    std::string getCertNotBefore();
    std::string getCertNotAfter();
    std::string getCertCN();
    std::string signP1(const std::string& strContent, int dwFlags);
    std::string signPkcs7(const std::string& strContent, int dwFlags);
    int setMultiSign(int mode);
    std::string signP1v2(const std::string& strContent, int dwFlags);
    std::string signPkcs7v2(const std::string& strContent, int dwFlags);
    std::string regReadHKCU(const std::string& strName);
    int regWriteHKCUInt(const std::string& strName, int dw);
    int regWriteHKCUStr(const std::string& strName, const std::string& str);
    std::string hash(const std::string& strPlainText, int dwFlags);
    std::string hashFile(const std::string& strFileName, int dwFlags);
    std::string getMacAddress();

private:
    std::unique_ptr<CQtSignPrompter> m_prompter;
    std::unique_ptr<CCapiCore> m_core;
};
