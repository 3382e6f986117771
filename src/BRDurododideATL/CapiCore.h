#pragma once
// The core object of the signing component: error state, the selected certificate and the
// store its key came from, and the signatures made with it. One thread at a time uses an
// object; every object is independent. Texts inside are engine text (code page 950); the
// texts to sign arrive as UTF-16.

#include "BRDurododideATL/CertInfo.h"
#include "BRDurododideATL/PfxStore.h"
#include "BRDurododideATL/SignPrompter.h"
#include "certstore/CertStore.h"
#include "ZelCertProps/ByteBuffer.h"

#include <memory>
#include <string>
#include <string_view>

class CCapiCore {
public:
    static constexpr int kDetached = 0x4000;
    static constexpr int kP1Sha1 = 0x1;
    static constexpr int kP1Sha1OfMd5 = 0x2;
    static constexpr int kP1Base64 = 0x100;
    static constexpr int kP1Ansi = 0x800;
    // SHA-256 in place of the designed digest, for signatures whose checking end is ours too
    // (PKCS#7 and PKCS#1).
    static constexpr int kSha256 = 0x10000;

    // Dialogs go through the prompter (none: every dialog counts as cancelled).
    explicit CCapiCore(ISignPrompter* prompter = nullptr);

    int getErrorCode() const { return m_nErrorCode; }
    int getCapiErrorCode() const { return m_nCapiError; }
    // Code page 950.
    std::string getErrorMessage() const;

    // Selects the ID's certificate from the PFX file (a file dialog when empty) with the
    // password (a password dialog when empty), keeping both in memory. Returns the error code.
    int selectUser3(const std::string& idno, const std::string& certDN, const std::string& pfxFileName,
                    const std::string& pfxPass);
    // Finds the ID's PFX file itself (the saved entry, the registry's folder, the default folder
    // [Signing] CertRoot of Config/Vantor.ini, a folder chooser), asks for the password while it
    // does not open the file, selects and saves the entry.
    int selectUser(const std::string& idno, const std::string& certDN);
    void setDefaultCertType(const std::string& certType);
    void setDefaultP12FileName(const std::string& name) { m_strP12FileName = name.empty() ? "Brelmont.pfx" : name; }
    // 0 when the ID's saved file opens with the saved password, else why not.
    int checkP12Imported(const std::string& idno);
    int changePfxPasswdByIdno(const std::string& idno);
    // Copies a PFX file of a chosen folder into the ID's desktop folder and saves the entry.
    int p12Import(const std::string& idno, const std::string& certDN);
    // <desktop>/Tollo/<ID>/<S or F>; "" with 5005 for an empty ID, "" without a desktop folder.
    std::string getP12FinalPath(const std::string& idno);
    // The ID's key and certificate as the mobile application's encrypted record, Base64.
    std::string p12ExportMobile(const std::string& idno, const std::string& certDN);
    // As selectUser3, and the file and password are saved as the ID's entry of the properties
    // file, which the first-generation signatures read back.
    int selectUser2(const std::string& idno, const std::string& certDN, const std::string& pfxFileName,
                    const std::string& pfxPass);
    void clearSelect();

    int presetPasswdLengthRange(int min, int max);
    int presetPasswdForm(const std::string& title, const std::string& label);
    void alertTobeSignContent(int mode) { m_bAlertContent = (mode & 1) != 0; }
    int setMultiSign(int mode);

    // Accessors of the selected certificate; "" when nothing is selected.
    std::string getCert() const;
    std::string getCertSubject();
    std::string getCertIssuer();
    std::string getCertSerial();
    std::string getCertFinger();
    std::string getCertNotBefore();
    std::string getCertNotAfter();
    std::string getCertCN();

    // PKCS#1 v1.5 signature of a digest of the text (flags above), hexadecimal or Base64.
    std::string signP1v2(std::u16string_view content, int flags);
    // PKCS#7 SignedData of the UTF-16LE text (SHA-1, signingTime, the signer's certificate),
    // Base64; kDetached leaves the content out.
    std::string signPkcs7v2(std::u16string_view content, int flags);
    // The same with the key of the selection's PFX file imported again for the signature (once
    // for a run of signatures after setMultiSign(1)).
    std::string signP1(std::u16string_view content, int flags);
    std::string signPkcs7(std::u16string_view content, int flags);

    // The saved PFX path of the ID when the file exists; "" with 8706 otherwise.
    std::string getCurrentP12FileName(const std::string& idno);
    // Changes the password of a PFX file through the change-password dialog and saves the new
    // entry under the ID of its certificate. Returns the error code.
    int changePfxPasswd(const std::string& pfxFileName);
    // Writes a fresh PFX of the ID's saved file with the saved password into the folder.
    int p12Export(const std::string& idno, const std::string& folder);
    const std::string& getExportedP12FileName() const { return m_strExportedFile; }
    int presetChangePasswdForm(const std::string& title, const std::string& oldLabel, const std::string& newLabel,
                               const std::string& retryLabel);

    // A new key pair in a new key container and its PKCS#10 request for CN = idno, DER in
    // Base64; "" on failure. Only 2048-bit keys are made (5301 otherwise).
    std::string createPkcs10(const std::string& idno, int keyBits);
    // Installs the certificate issued for a request and writes it with its key into a new PFX
    // file in the ID's desktop folder under a password the user chooses, saves the entry and
    // takes certificate and key container off the machine. Returns the error code.
    int installCert(const std::string& idno, const std::string& certB64);
    // The same into the given folder (a path ending in the default file name counts as its
    // folder), or one chosen when empty.
    int installCert2(const std::string& idno, const std::string& certB64, const std::string& pfxFilePath);

    // The small services: the component's version, the platform text of the last platform
    // error, the machine's network addresses, the user's home, the system's name, a folder
    // chooser, the retired Java-version calls and the current user's registry values
    // ("key path\value name").
    std::string getVersion();
    std::string getCapiErrorMsg() const;
    std::string getMacAddress();
    const std::string& getUserHome() const { return m_strUserHome; }
    std::string getWindowsSystemName() const;
    std::string selectPath(const std::string& title);
    void setDefaultJvmVersion(const std::string&) {}
    std::string getCurrentJvmVersion() const { return {}; }
    int checkJvmVersion();
    std::string regReadHKCU(const std::string& name);
    int regWriteHKCUInt(const std::string& name, int value);
    int regWriteHKCUStr(const std::string& name, const std::string& value);
    // The digest of the text or of a file's bytes as upper-case hexadecimal (DigestService.h).
    std::string hash(std::u16string_view text, int flags);
    std::string hashFile(std::u16string_view fileName, int flags);

    // The user's home and desktop folders (tests set them).
    const std::string& UserHome() const { return m_strUserHome; }

private:
    void ResetError() { m_nErrorCode = m_nCapiError = 0; }
    int Fail(int code, int capiError = 0);
    // Whether a dialog may be shown here: on the thread of the application, never on a worker.
    bool CanPrompt() const;
    std::string CertText(std::string (CCertInfo::*get)() const);
    // The selected certificate's key in the selection's store, after the confirmation; null
    // with the error set.
    const CPfxStore::Item* KeyForSignature(std::u16string_view content);
    const CPfxStore::Item* KeyForFirstGeneration(std::u16string_view content);
    bool Confirm(std::u16string_view content);
    // The item of the store that holds the selected certificate and its key; null when none.
    const CPfxStore::Item* SelectedItem(const CPfxStore& store) const;
    std::string SignP1With(const CPfxStore::Item& item, std::u16string_view content, int flags);
    std::string SignPkcs7With(const CPfxStore::Item& item, std::u16string_view content, int flags);
    int SelectFromFile(const std::string& idno, const std::string& certDN, const std::string& pfxFileName,
                       const std::string& pfxPass);
    std::string PropertiesPath() const;
    // Where prepared certificates lie: [Signing] CertRoot, under the home folder unless absolute.
    std::string CertRoot() const;
    // The PFX file of a folder: the default name, else "certsig.p12"; "" when neither exists.
    std::string PfxInFolder(const std::string& folder) const;
    // Ends a selection with the found certificate and the store it came from.
    void Selected(const std::string& idno, const CPfxStore::Item& found, std::unique_ptr<CPfxStore> store);
    // The ID's saved path and password; the error code (8706 for no entry).
    int SavedEntry(const std::string& idno, std::string& path, std::string& password);
    // The installation up to the PFX bytes: certificate installed and found again in "MY",
    // the new password asked, certificate and key exported. Returns the error code.
    int InstallAndExport(const std::string& idno, const std::string& certB64, CCertStore::Entry& entry,
                         std::string& pfx, std::string& password);
    // Writes the PFX into the folder (created when missing), removes certificate and key
    // container, saves the entry. Returns the error code.
    int FinishInstall(const std::string& idno, const std::string& folder, const CCertStore::Entry& entry,
                      const std::string& pfx, const std::string& password);
    ISignPrompter::PasswordForm PasswordFormFor() const;
    ISignPrompter::ChangeForm ChangeFormFor() const;

    ISignPrompter* m_prompter;
    int m_nErrorCode = 0;
    int m_nCapiError = 0;
    std::string m_strUserHome;
    std::string m_strDesktop;
    std::string m_strIdno;
    CByteBuffer m_certDer;
    // Its SHA-1 fingerprint, kept so that a signature need not decode the certificate again.
    std::string m_certFinger;
    int m_nPwMin = 4;
    int m_nPwMax = 16;
    bool m_bPwForm = false;
    std::string m_strPwTitle, m_strPwLabel;
    bool m_bAlertContent = false;
    bool m_bFromProperties = true;
    std::string m_strMemPfxPath, m_strMemPfxPass;
    bool m_bKeepStore = false;
    bool m_bMultiSign = false;
    std::unique_ptr<CPfxStore> m_pSelStore;
    std::unique_ptr<CPfxStore> m_pSignStore;
    std::string m_strP12FileName = "Brelmont.pfx";
    std::string m_strCertType = "S";
    std::string m_strLastFolder;
    std::string m_strExportedFile;
    bool m_bChangeForm = false;
    std::string m_strChangeTitle, m_strChangeText1, m_strChangeText2, m_strChangeText3;
};
