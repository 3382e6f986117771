/*
 * Selects a user's certificate and key from a PFX file, signs text with them as PKCS#1 or PKCS#7,
 * and imports, exports, installs and re-encrypts such files. A selection leaves the certificate,
 * its fingerprint and an opened store in the object; signing finds the key again by that
 * fingerprint. The v2 signatures use the store from the selection, while signP1 and signPkcs7 load
 * their own. A properties file in the home folder ties an ID to a path and password. Failures are
 * recorded by Fail, and dialogs depend on CanPrompt.
 */
#include "BRDurododideATL/CapiCore.h"

#include "BRDurododideATL/CertSearch.h"
#include "BRDurododideATL/Digests.h"
#include "BRDurododideATL/ErrorText.h"
#include "BRDurododideATL/KeyContainer.h"
#include "ZelCertProps/DesCipher.h"
#include "ZelCertProps/MobileKey.h"
#include "ZelCertProps/PropertiesFile.h"

#include "ZelCommon/files/CertRoot.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/Profile.h"
#include "ZelCommon/UtilLib.h"
#include "regkey/RegKey.h"
#include "ZelCommon/files/ZelPath.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace {

// Dialog texts, engine text like everything the prompter gets.
std::string ChoosePfxTitle() { return CUtilLib::UTF8toANSI("請選擇憑證檔案"); }
std::string ChooseFolderTitle() { return CUtilLib::UTF8toANSI("請選擇憑證檔目錄"); }
std::string ExportFolderTitle() { return CUtilLib::UTF8toANSI("請選擇憑證檔匯出目錄"); }
std::string SavePathTitle() { return CUtilLib::UTF8toANSI("請選擇檔案儲存路徑 :"); }
std::string ChoosePfxFilter() { return CUtilLib::UTF8toANSI("PFX(P12) 憑證檔|*.pfx; *.p12|All Files (*.*)|*.*||"); }

// Peeks, so the OpenSSL queue keeps its entries. The mask drops the top bit to keep the int from
// going negative; an empty queue gives 0, which Fail takes as "no detail".
int OpenSslError() { return static_cast<int>(ERR_peek_last_error() & 0x7FFFFFFF); }

// Writes the low byte first whatever the machine's own order: U+4E2D becomes 2D 4E. No byte order
// mark or terminator is added, so the signed bytes are exactly two per unit.
std::string Utf16Le(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// SHA-1 over the certificate's DER form, as hex. SelectedItem compares this text with the one from
// CCertInfo::GetFingerprint, so both must spell it alike. An empty text means the digest or the
// conversion failed.
std::string Fingerprint(X509* cert) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    CByteBuffer hex;
    if (X509_digest(cert, EVP_sha1(), digest, &length) != 1 || !hex.ToHex(digest, static_cast<int32_t>(length)))
        return {};
    return hex.Str();
}

} // namespace

// The prompter is borrowed, not owned, and must outlive this object; null is allowed and makes
// CanPrompt answer false.
CCapiCore::CCapiCore(ISignPrompter* prompter) : m_prompter(prompter) {
    const char* home = std::getenv("HOME");
    m_strUserHome = home ? CUtilLib::UTF8toANSI(home) : std::string();
    // The location Qt names need not exist, so it is kept only when it is a real folder. Otherwise
    // m_strDesktop stays empty, and getP12FinalPath has no place to offer.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        m_strDesktop = CUtilLib::UTF8toANSI(desktop.toStdString());
}

// Returns the code so that a caller can record and return in one statement. A capiError of 0
// leaves the earlier detail in place, so a failure without one of its own does not erase it.
int CCapiCore::Fail(int code, int capiError) {
    m_nErrorCode = code;
    if (capiError)
        m_nCapiError = capiError;
    return code;
}

std::string CCapiCore::getErrorMessage() const { return FormatErrorMessage(m_nErrorCode); }

// Without a preset, title and label keep the form's own defaults; the length limits are filled in
// either way.
ISignPrompter::PasswordForm CCapiCore::PasswordFormFor() const {
    ISignPrompter::PasswordForm form;
    if (m_bPwForm) {
        form.title = m_strPwTitle;
        form.label = m_strPwLabel;
    }
    form.minLength = m_nPwMin;
    form.maxLength = m_nPwMax;
    return form;
}

ISignPrompter::ChangeForm CCapiCore::ChangeFormFor() const {
    // Each preset label stands over its own box.
    ISignPrompter::ChangeForm form;
    // The numbers do not follow the order of the boxes: presetChangePasswdForm stores the new
    // label as 1, the old as 2 and the retry as 3. The two methods must change together.
    if (m_bChangeForm) {
        form.title = m_strChangeTitle;
        form.oldLabel = m_strChangeText2;
        form.newLabel = m_strChangeText1;
        form.retryLabel = m_strChangeText3;
    }
    form.minLength = m_nPwMin;
    form.maxLength = m_nPwMax;
    return form;
}

// Widgets may be used only on the application's thread. Callers test this before they touch
// m_prompter, which also covers a null prompter, and treat false like a cancelled dialog.
bool CCapiCore::CanPrompt() const {
    const QCoreApplication* app = QCoreApplication::instance();
    return m_prompter && app && QThread::currentThread() == app->thread();
}

// Swaps first and fills in defaults afterwards. A call with (12, 0) becomes (0, 12) and then 4 to
// 12; (0, 0) gives 4 to 16. It does not touch the error state.
int CCapiCore::presetPasswdLengthRange(int min, int max) {
    if (max < min)
        std::swap(min, max);
    m_nPwMin = min > 0 ? min : 4;
    m_nPwMax = max > 0 ? max : 16;
    return 0;
}

// Title and label come as a pair: a call with one of them empty is refused before anything is
// stored, so an earlier preset stays in force.
int CCapiCore::presetPasswdForm(const std::string& title, const std::string& label) {
    ResetError();
    if (title.empty() || label.empty())
        return Fail(signerr::kBadArgument);
    m_strPwTitle = title;
    m_strPwLabel = label;
    m_bPwForm = true;
    return 0;
}

// A store kept under the former mode is dropped first, so the next signP1 or signPkcs7 reads the
// file again. An unknown mode still drops it but leaves both flags as they were.
int CCapiCore::setMultiSign(int mode) {
    ResetError();
    if (m_bKeepStore)
        m_pSignStore.reset();
    if (mode == 0)
        m_bKeepStore = m_bMultiSign = false;
    else if (mode == 1)
        m_bKeepStore = m_bMultiSign = true;
    else
        return Fail(signerr::kBadArgument);
    return 0;
}

// The opened stores stay, but the signing methods test the ID and the certificate first and answer
// kNotSelected once these are empty.
void CCapiCore::clearSelect() {
    m_strIdno.clear();
    m_certDer.Reset();
    m_certFinger.clear();
}

// The common part of selectUser2 and selectUser3: finds the file, opens it, picks the certificate
// and leaves path and password in the m_strMem fields. What happens to those two is up to the
// caller.
int CCapiCore::SelectFromFile(const std::string& idno, const std::string& certDN, const std::string& pfxFileName,
                              const std::string& pfxPass) {
    ResetError();
    // Both stores go before the arguments are checked, so after a failed selection signP1v2 and
    // signPkcs7v2 have no key to work with.
    m_pSelStore.reset();
    m_pSignStore.reset();
    if (idno.empty())
        return Fail(signerr::kBadArgument);
    const std::vector<std::string> list = ParseCertList(certDN);

    // A path that was given must exist and is not replaced by a dialog; only an empty one asks the
    // user.
    std::string path = pfxFileName;
    if (!path.empty() && !CZelPath::Exists(path))
        return Fail(signerr::kPfxFileMissing);
    if (path.empty() && !(CanPrompt() && m_prompter->ChooseFile(ChoosePfxTitle(), ChoosePfxFilter(), m_strUserHome, path) &&
                          !path.empty()))
        return Fail(signerr::kCancelled);

    // An empty argument means "ask". The answer is tried as it stands, even when it is empty, and
    // there is no second question here, unlike in selectUser.
    std::string password = pfxPass;
    if (password.empty()) {
        const ISignPrompter::PasswordForm form = PasswordFormFor();
        if (!CanPrompt() || !m_prompter->AskPassword(form, password))
            return Fail(signerr::kCancelled);
    }

    CByteBuffer bytes;
    if (!bytes.ReadFile(path))
        return Fail(signerr::kPfxUnreadable, errno);
    // Checked before the import, so a file of the wrong kind is reported as kBadFormat and not as
    // a password problem.
    if (!CPfxStore::IsPfx(bytes.View()))
        return Fail(signerr::kBadFormat);
    auto store = std::make_unique<CPfxStore>();
    if (int code = store->ImportPfxBlob(bytes.View(), password))
        return Fail(code, store->LastError());

    // Without a list the common name must fit the ID: for "AB12" the filter is "S_CN=AB12". With a
    // list, its entries decide together with the ID.
    const CPfxStore::Item* found = list.empty() ? FindCertByFilter(*store, "S_CN=" + idno)
                                                : FindCertByList(*store, list, idno);
    if (!found)
        return Fail(signerr::kCertNotFound);
    m_strMemPfxPath = path;
    m_strMemPfxPass = password;
    OPENSSL_cleanse(password.data(), password.size());
    // found points into the store. Moving the unique_ptr hands over ownership but leaves the items
    // where they are, so the reference stays valid inside Selected.
    Selected(idno, *found, std::move(store));
    return 0;
}

// Copies the certificate as DER, so the getters and Confirm need no store. The fingerprint is what
// finds the same certificate again when signP1 loads the file anew.
void CCapiCore::Selected(const std::string& idno, const CPfxStore::Item& found, std::unique_ptr<CPfxStore> store) {
    CCertInfo info(found.cert.get());
    m_certDer = info.Der();
    m_certFinger = info.GetFingerprint();
    m_strIdno = idno;
    // The store that was searched is the one signatures use: the same file, the same password.
    m_pSelStore = std::move(store);
}

// The configured name wins over "certsig.p12" when the folder has both; an empty result means it
// has neither.
std::string CCapiCore::PfxInFolder(const std::string& folder) const {
    for (const std::string& name : {m_strP12FileName, std::string("certsig.p12")})
        if (CZelPath::Exists(folder + "/" + name))
            return folder + "/" + name;
    return {};
}

// "F" and "f" give "F", and everything else, an empty text included, gives "S". The letter becomes
// part of folder and registry paths.
void CCapiCore::setDefaultCertType(const std::string& certType) {
    m_strCertType = certType == "F" || certType == "f" ? "F" : "S";
}

// Looks for the file in the saved entry, the registry's folder, the certificate root and last a
// folder the user picks, and stops at the first hit. The password is then asked for until it opens
// the file or the user cancels. Success saves path and password for the next time.
int CCapiCore::selectUser(const std::string& idno, const std::string& certDN) {
    ResetError();
    // Tells signP1 and signPkcs7 to take path and password from the properties file, where this
    // method saves them at the end.
    m_bFromProperties = true;
    m_pSelStore.reset();
    m_pSignStore.reset();
    if (idno.empty())
        return Fail(signerr::kBadArgument);
    const std::vector<std::string> list = ParseCertList(certDN);
    std::string path, password;
    // A nonzero result means that no entry could be read; whatever it may have filled in is
    // dropped, and the search starts from nothing.
    if (CPropertiesFile::ReadEntry(PropertiesPath(), idno, path, password)) {
        path.clear();
        password.clear();
    }
    auto wipe = [&] { OPENSSL_cleanse(password.data(), password.size()); };
    bool registryTried = false;
    // Comes round again only when the picked folder holds neither file name, so the user can pick
    // another. Cancelling the folder dialog ends it.
    for (;;) {
        if (!path.empty() && !CZelPath::Exists(path))
            path.clear();
        // The saved password belongs to the saved file. Once that file is gone, the password goes
        // too and is not tried on a file found elsewhere.
        if (path.empty()) {
            wipe();
            password.clear();
        }
        // The folder an installer recorded; its password is asked for, never read from there.
        if (path.empty() && !registryTried) {
            // Set before the lookup, so a later round of the loop does not open the registry key
            // again.
            registryTried = true;
            CRegKey key;
            std::string folder;
            // For ID "AB12" and type "S" the key ends in "\AB12\S". A missing key, a missing value
            // or an empty folder just leaves path empty for the next place to fill.
            if (key.Open("Software\\Quarvik\\Tollo551\\" + idno + "\\" + m_strCertType) &&
                key.QueryString("CA_PATH", folder) && !folder.empty())
                path = PfxInFolder(CZelPath::Normalize(folder));
        }
        if (path.empty())
            path = PfxInFolder(CertRoot() + "/" + idno + "/" + m_strCertType);
        if (path.empty()) {
            std::string folder;
            const bool chosen = CanPrompt() && m_prompter->ChooseFolder(ChooseFolderTitle(), m_strLastFolder, folder) &&
                                !folder.empty();
            // The next folder dialog starts where this one ended; a cancelled one clears the
            // starting point.
            m_strLastFolder = chosen ? folder : std::string();
            if (!chosen)
                return Fail(signerr::kCancelled);
            path = PfxInFolder(folder);
            if (path.empty())
                continue;
        }
        CByteBuffer bytes;
        if (!bytes.ReadFile(path)) {
            wipe();
            return Fail(signerr::kPfxUnreadable, errno);
        }
        if (!CPfxStore::IsPfx(bytes.View())) {
            wipe();
            return Fail(signerr::kBadFormat);
        }
        // A saved password that no longer opens the file is replaced by the user's entry.
        auto store = std::make_unique<CPfxStore>();
        // An empty password means nothing has been entered yet, so the import is skipped and the
        // user is asked. With a stale saved password the import fails, the user is asked, and the
        // new entry is tried when the condition runs again.
        while (password.empty() || store->ImportPfxBlob(bytes.View(), password) != 0) {
            wipe();
            password.clear();
            const ISignPrompter::PasswordForm form = PasswordFormFor();
            if (!CanPrompt() || !m_prompter->AskPassword(form, password))
                return Fail(signerr::kCancelled);
            // The loop condition takes an empty password for "not asked", so a file that really
            // has an empty one must be tried here. Without this test such a file would be asked
            // about over and over.
            if (password.empty() && store->ImportPfxBlob(bytes.View(), password) == 0)
                break;
        }
        const CPfxStore::Item* found = list.empty() ? FindCertByFilter(*store, "S_CN=" + idno)
                                                    : FindCertByList(*store, list, idno);
        if (!found) {
            wipe();
            return Fail(signerr::kCertNotFound);
        }
        // Saved only after the file opened and the certificate was found. signP1 and signPkcs7
        // read this entry back.
        CPropertiesFile::SaveEntry(PropertiesPath(), idno, path, password);
        wipe();
        Selected(idno, *found, std::move(store));
        return 0;
    }
}

std::string CCapiCore::CertRoot() const { return zel::CertRootDir(m_strUserHome); }

// Proves more than that an entry exists: the saved password must still open the saved file. The
// store is a local one, so the current selection is untouched.
int CCapiCore::checkP12Imported(const std::string& idno) {
    ResetError();
    if (idno.empty())
        return Fail(signerr::kBadArgument);
    std::string path, password;
    const int saved = SavedEntry(idno, path, password);
    CPfxStore store;
    const int code = saved ? saved : store.ImportPfxFile(path, password);
    // Both outcomes pass here, so the password is wiped before the result is looked at.
    OPENSSL_cleanse(password.data(), password.size());
    return code ? Fail(code, store.LastError()) : 0;
}

int CCapiCore::changePfxPasswdByIdno(const std::string& idno) {
    ResetError();
    if (idno.empty())
        return Fail(signerr::kBadArgument);
    const std::string path = getCurrentP12FileName(idno);
    // An empty path has to stop here: changePfxPasswd would take it as a request to ask for a
    // folder. getCurrentP12FileName has already recorded the reason.
    return path.empty() ? m_nErrorCode : changePfxPasswd(path);
}

int CCapiCore::selectUser3(const std::string& idno, const std::string& certDN, const std::string& pfxFileName,
                           const std::string& pfxPass) {
    // clear() only resets the length and may leave the characters in memory, so they are
    // overwritten first.
    OPENSSL_cleanse(m_strMemPfxPass.data(), m_strMemPfxPass.size());
    m_strMemPfxPath.clear();
    m_strMemPfxPass.clear();
    // From now on signP1 and signPkcs7 use the path and password in memory. After a failure the
    // flag keeps its former value.
    if (SelectFromFile(idno, certDN, pfxFileName, pfxPass) == 0)
        m_bFromProperties = false;
    return m_nErrorCode;
}

int CCapiCore::selectUser2(const std::string& idno, const std::string& certDN, const std::string& pfxFileName,
                           const std::string& pfxPass) {
    m_bFromProperties = true;
    if (SelectFromFile(idno, certDN, pfxFileName, pfxPass) != 0)
        return m_nErrorCode;
    // A failed save is reported by the design and then overwritten by the selection's result.
    CPropertiesFile::SaveEntry(PropertiesPath(), idno, m_strMemPfxPath, m_strMemPfxPass);
    // The m_strMem fields only carried the values over from SelectFromFile; signatures after this
    // selection read them from the properties file.
    OPENSSL_cleanse(m_strMemPfxPass.data(), m_strMemPfxPass.size());
    m_strMemPfxPath.clear();
    m_strMemPfxPass.clear();
    return m_nErrorCode;
}

std::string CCapiCore::PropertiesPath() const { return m_strUserHome + "/" + CPropertiesFile::kFileName; }

// Returns 0 only when there is an entry with a path, so an entry without one counts as kNoEntry.
// The password comes back in clear, and callers wipe it.
int CCapiCore::SavedEntry(const std::string& idno, std::string& path, std::string& password) {
    if (int code = CPropertiesFile::ReadEntry(PropertiesPath(), idno, path, password))
        return code;
    return path.empty() ? signerr::kNoEntry : 0;
}

std::string CCapiCore::getCurrentP12FileName(const std::string& idno) {
    ResetError();
    if (idno.empty()) {
        Fail(signerr::kBadArgument);
        return {};
    }
    std::string path, password;
    const int code = SavedEntry(idno, path, password);
    // The password comes along with the path but is not needed here.
    OPENSSL_cleanse(password.data(), password.size());
    if (code) {
        Fail(code);
        return {};
    }
    // An entry whose file has disappeared is reported just like a missing entry.
    if (!CZelPath::Exists(path)) {
        Fail(signerr::kNoEntry);
        return {};
    }
    return path;
}

// Base64 of the DER copy, so it works without an open store. Nothing selected gives an empty text,
// and the error code is left alone.
std::string CCapiCore::getCert() const {
    CByteBuffer text;
    return m_certDer.Empty() || !text.ToBase64(m_certDer.Data(), m_certDer.Length()) ? std::string() : text.Str();
}

// The one body behind the certificate getters; getCertCN, for example, passes &CCertInfo::GetCN.
// The certificate is parsed again for each call. With nothing selected the text is empty and the
// error code is 0.
std::string CCapiCore::CertText(std::string (CCertInfo::*get)() const) {
    m_nErrorCode = 0;
    if (m_certDer.Empty())
        return {};
    CCertInfo info(m_certDer.Data(), m_certDer.Length());
    return (info.*get)();
}

std::string CCapiCore::getCertSubject() { return CertText(&CCertInfo::GetSubject); }
std::string CCapiCore::getCertIssuer() { return CertText(&CCertInfo::GetIssuer); }
std::string CCapiCore::getCertSerial() { return CertText(&CCertInfo::GetSerial); }
std::string CCapiCore::getCertFinger() { return CertText(&CCertInfo::GetFingerprint); }
std::string CCapiCore::getCertNotBefore() { return CertText(&CCertInfo::GetNotBefore); }
std::string CCapiCore::getCertNotAfter() { return CertText(&CCertInfo::GetNotAfter); }
std::string CCapiCore::getCertCN() { return CertText(&CCertInfo::GetCN); }

// With m_bAlertContent off, signing goes ahead without a dialog. With it on, a signature needs the
// user's consent, and where no dialog can be shown the answer counts as a refusal.
bool CCapiCore::Confirm(std::u16string_view content) {
    if (!m_bAlertContent)
        return true;
    const CCertInfo cert(m_certDer.Data(), m_certDer.Length());
    const ISignPrompter::SignContent shown{CUtilLib::UTF16toANSI(content), cert.GetSerial(), cert.GetCN(),
                                           cert.GetNotBefore(), cert.GetNotAfter()};
    if (CanPrompt() && m_prompter->ConfirmSign(shown))
        return true;
    Fail(signerr::kCancelled);
    return false;
}

// Items without a key, such as the issuers' certificates in a bundle, are passed over. The pointer
// is into the store and is good only while that store lives unchanged.
const CPfxStore::Item* CCapiCore::SelectedItem(const CPfxStore& store) const {
    for (const CPfxStore::Item& item : store.Items())
        if (item.key && Fingerprint(item.cert.get()) == m_certFinger)
            return &item;
    return nullptr;
}

// Serves the v2 signatures from the store kept at selection, without reading a file or asking for
// a password. The checks run before Confirm, so the user is not asked about a signature that could
// not be made.
const CPfxStore::Item* CCapiCore::KeyForSignature(std::u16string_view content) {
    if (content.empty()) {
        Fail(signerr::kBadArgument);
        return nullptr;
    }
    if (m_strIdno.empty() || m_certDer.Empty()) {
        Fail(signerr::kNotSelected);
        return nullptr;
    }
    // This alone does not make signP1 keep its store; m_bMultiSign must be set as well.
    m_bKeepStore = true;
    if (!m_pSelStore || !m_pSelStore->IsOpen()) {
        Fail(signerr::kNotSelected);
        return nullptr;
    }
    const CPfxStore::Item* item = SelectedItem(*m_pSelStore);
    if (!item) {
        Fail(signerr::kNotSelected);
        return nullptr;
    }
    return Confirm(content) ? item : nullptr;
}

// Serves signP1 and signPkcs7, which load the PFX file into m_pSignStore when no store was kept.
// If the file has meanwhile been replaced by one with another certificate, the fingerprint no
// longer matches and the answer is kNotSelected.
const CPfxStore::Item* CCapiCore::KeyForFirstGeneration(std::u16string_view content) {
    ResetError();
    if (content.empty()) {
        Fail(signerr::kBadArgument);
        return nullptr;
    }
    if (m_strIdno.empty() || m_certDer.Empty()) {
        Fail(signerr::kNotSelected);
        return nullptr;
    }
    if (!m_pSignStore) {
        // These are the values selectUser3 left. After selectUser or selectUser2 the entry read in
        // the next step replaces them.
        std::string path = m_strMemPfxPath, password = m_strMemPfxPass;
        if (m_bFromProperties && CPropertiesFile::ReadEntry(PropertiesPath(), m_strIdno, path, password)) {
            OPENSSL_cleanse(password.data(), password.size());
            Fail(signerr::kNoEntry);
            return nullptr;
        }
        auto store = std::make_unique<CPfxStore>();
        const int code = store->ImportPfxFile(path, password);
        OPENSSL_cleanse(password.data(), password.size());
        if (code) {
            Fail(signerr::kSelStoreFailed, store->LastError());
            return nullptr;
        }
        // Stored only after a good import, so a failed one is tried afresh by the next signature.
        m_pSignStore = std::move(store);
    }
    // The selected certificate itself, with its key (the design took the first with any key).
    const CPfxStore::Item* item = SelectedItem(*m_pSignStore);
    if (!item) {
        Fail(signerr::kNotSelected);
        return nullptr;
    }
    return Confirm(content) ? item : nullptr;
}

std::string CCapiCore::signP1v2(std::u16string_view content, int flags) {
    const CPfxStore::Item* item = KeyForSignature(content);
    return item ? SignP1With(*item, content, flags) : std::string();
}

std::string CCapiCore::signPkcs7v2(std::u16string_view content, int flags) {
    const CPfxStore::Item* item = KeyForSignature(content);
    return item ? SignPkcs7With(*item, content, flags) : std::string();
}

// The item points into m_pSignStore, so the signature must be made before the store is dropped.
// Without multi-sign mode, the next signature opens the file again.
std::string CCapiCore::signP1(std::u16string_view content, int flags) {
    const CPfxStore::Item* item = KeyForFirstGeneration(content);
    std::string signature = item ? SignP1With(*item, content, flags) : std::string();
    if (!(m_bKeepStore && m_bMultiSign))
        m_pSignStore.reset();
    return signature;
}

std::string CCapiCore::signPkcs7(std::u16string_view content, int flags) {
    const CPfxStore::Item* item = KeyForFirstGeneration(content);
    std::string signature = item ? SignPkcs7With(*item, content, flags) : std::string();
    if (!(m_bKeepStore && m_bMultiSign))
        m_pSignStore.reset();
    return signature;
}

std::string CCapiCore::SignP1With(const CPfxStore::Item& item, std::u16string_view content, int flags) {
    // The encoding changes what is signed: "AB" is 41 42 as ANSI but 41 00 42 00 as UTF-16LE. A
    // verifier must build its bytes the same way.
    const std::string bytes = flags & kP1Ansi ? CUtilLib::UTF16toANSI(content) : Utf16Le(content);
    // The digest, then PKCS#1 v1.5 over its DigestInfo.
    CByteBuffer digest;
    // md names the algorithm inside the DigestInfo and must fit the last digest taken. SHA-1 is
    // the starting value because two of the branches end with it.
    const EVP_MD* md = EVP_sha1();
    // When several digest flags are set, the first match in this order wins: SHA-256, SHA-1, SHA-1
    // over MD5. With none of them it is MD5.
    if (flags & kSha256) {
        CSHA256().Digest(bytes.data(), bytes.size(), digest);
        md = EVP_sha256();
    } else if (flags & kP1Sha1) {
        CSHA1().Digest(bytes.data(), bytes.size(), digest);
    } else if (flags & kP1Sha1OfMd5) {
        // The SHA-1 runs over the 16 raw bytes of the MD5 digest, not over their hex text.
        CByteBuffer md5;
        CMD5().Digest(bytes.data(), bytes.size(), md5);
        CSHA1().Digest(md5.Data(), static_cast<size_t>(md5.Length()), digest);
    } else {
        CMD5().Digest(bytes.data(), bytes.size(), digest);
        md = EVP_md5();
    }
    // Old entries would otherwise be reported by OpenSslError as the reason for a failure here.
    ERR_clear_error();
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(item.key.get(), nullptr),
                                                                    EVP_PKEY_CTX_free);
    // The first EVP_PKEY_sign, without a buffer, only reports the size needed, 256 bytes for a
    // 2048-bit RSA key. The second one signs and sets the real length.
    size_t length = 0;
    if (!ctx || EVP_PKEY_get_base_id(item.key.get()) != EVP_PKEY_RSA || EVP_PKEY_sign_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), md) != 1 ||
        EVP_PKEY_sign(ctx.get(), nullptr, &length, digest.Data(), static_cast<size_t>(digest.Length())) != 1) {
        Fail(signerr::kSignFailed, OpenSslError());
        return {};
    }
    std::string signature(length, '\0');
    if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, digest.Data(),
                      static_cast<size_t>(digest.Length())) != 1) {
        Fail(signerr::kSignFailed, OpenSslError());
        return {};
    }
    signature.resize(length);
    CByteBuffer text;
    const bool encoded = flags & kP1Base64 ? text.ToBase64(signature.data(), static_cast<int32_t>(length))
                                           : text.ToHex(signature.data(), static_cast<int32_t>(length));
    if (!encoded) {
        Fail(signerr::kAllocation);
        return {};
    }
    return text.Str();
}

// Signs the UTF-16LE bytes whatever kP1Ansi says. PKCS7_PARTIAL starts an empty structure so that
// the signer can be added with a chosen digest, and PKCS7_final then takes in the content.
// PKCS7_BINARY keeps OpenSSL from rewriting line ends, which would change the bytes.
std::string CCapiCore::SignPkcs7With(const CPfxStore::Item& item, std::u16string_view content, int flags) {
    const std::string bytes = Utf16Le(content);
    ERR_clear_error();
    // Signed attributes contentType, messageDigest and signingTime (now, UTC); only the signer's
    // certificate; SHA-1 as the design signs, unless SHA-256 is asked for.
    const int options = PKCS7_BINARY | PKCS7_NOSMIMECAP | PKCS7_PARTIAL | (flags & kDetached ? PKCS7_DETACHED : 0);
    std::unique_ptr<PKCS7, decltype(&PKCS7_free)> p7(PKCS7_sign(nullptr, nullptr, nullptr, nullptr, options),
                                                     PKCS7_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> data(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())),
                                                   BIO_free);
    // With a null pointer i2d_PKCS7 allocates the buffer itself, to be released with OPENSSL_free.
    // length stays -1 if an earlier step fails, so one test covers them all.
    unsigned char* der = nullptr;
    int length = -1;
    if (p7 && data && PKCS7_sign_add_signer(p7.get(), item.cert.get(), item.key.get(),
                                             flags & kSha256 ? EVP_sha256() : EVP_sha1(), options) &&
        PKCS7_final(p7.get(), data.get(), options) == 1)
        length = i2d_PKCS7(p7.get(), &der);
    if (length <= 0) {
        Fail(signerr::kSignFailed, OpenSslError());
        return {};
    }
    CByteBuffer text;
    const bool encoded = text.ToBase64(der, length);
    OPENSSL_free(der);
    if (!encoded) {
        Fail(signerr::kAllocation);
        return {};
    }
    return text.Str();
}

int CCapiCore::presetChangePasswdForm(const std::string& title, const std::string& oldLabel,
                                      const std::string& newLabel, const std::string& retryLabel) {
    ResetError();
    // One empty label refuses the whole set, and an earlier preset stays as it was.
    if (title.empty() || oldLabel.empty() || newLabel.empty() || retryLabel.empty())
        return Fail(signerr::kBadArgument);
    m_strChangeTitle = title;
    m_strChangeText1 = newLabel;
    m_strChangeText2 = oldLabel;
    m_strChangeText3 = retryLabel;
    m_bChangeForm = true;
    return 0;
}

namespace {

// The ID a certificate's common name stands for: after a leading "TW", ten characters from a
// letter; the first eight of a number; any other name whole.
std::string IdOfCommonName(const std::string& cn) {
    if (cn.empty())
        return {};
    // Bytes from 0x80 up belong to multibyte characters, so they are kept away from the letter and
    // digit tests, and such a name is returned whole.
    const auto first = static_cast<unsigned char>(cn[0]);
    // rfind with position 0 tests the start only. "TWAB12345678-0" gives "AB12345678", and
    // "AB12345678-0" gives the same. A bare "TW" gives an empty ID.
    if (first < 0x80 && std::isalpha(first))
        return cn.substr(cn.rfind("TW", 0) == 0 ? 2 : 0, 10);
    // "12345678-01" gives "12345678".
    if (first < 0x80 && std::isdigit(first))
        return cn.substr(0, 8);
    return cn;
}

} // namespace

// Opening the file with the old password is the proof that the user knows it; only then is the
// file written again under the new one, and the properties entry follows.
int CCapiCore::changePfxPasswd(const std::string& pfxFileName) {
    ResetError();
    std::string path = pfxFileName;
    if (path.empty()) {
        std::string folder;
        if (!(CanPrompt() && m_prompter->ChooseFolder(ChooseFolderTitle(), m_strUserHome, folder) && !folder.empty()))
            return Fail(signerr::kCancelled);
        path = folder + "/" + m_strP12FileName;
        if (!CZelPath::Exists(path))
            path = folder + "/certsig.p12";
    }
    if (!CZelPath::Exists(path))
        return Fail(signerr::kPfxMissing);
    const ISignPrompter::ChangeForm form = ChangeFormFor();
    std::string oldPassword, newPassword, confirmation;
    // Covers the three passwords at once; each return after the dialog must call it first.
    auto wipe = [&] {
        for (std::string* secret : {&oldPassword, &newPassword, &confirmation})
            OPENSSL_cleanse(secret->data(), secret->size());
    };
    if (!CanPrompt() || !m_prompter->ChangePassword(form, oldPassword, newPassword, confirmation)) {
        wipe();
        return Fail(signerr::kCancelled);
    }
    if (newPassword != confirmation) {
        wipe();
        return Fail(signerr::kPasswordsDiffer);
    }
    CPfxStore store;
    if (int code = store.ImportPfxFile(path, oldPassword)) {
        wipe();
        return Fail(code, store.LastError());
    }
    // The caller gave only a file, so the ID for the properties entry comes from the certificate
    // that has a key. If there are several, the last one counts.
    std::string id;
    for (const CPfxStore::Item& item : store.Items())
        if (item.key)
            id = IdOfCommonName(CCertInfo(item.cert.get()).GetCN());
    CByteBuffer bytes;
    int code = 0;
    // A step runs only if those before it succeeded. The ID is settled before the file is touched,
    // and the new password is saved only after the file has been written with it.
    if (id.empty())
        code = signerr::kNoPrivateKey;
    else if (!bytes.Assign(store.Export(newPassword)))
        code = signerr::kExportFailed;
    else if (!bytes.WriteFile(path))
        code = signerr::kPfxNotWritten;
    else
        code = CPropertiesFile::SaveEntry(PropertiesPath(), id, path, newPassword);
    wipe();
    return code ? Fail(code) : 0;
}

int CCapiCore::p12Export(const std::string& idno, const std::string& folderArgument) {
    ResetError();
    // Cleared at the start, so a failed export does not leave the name of an earlier one behind.
    m_strExportedFile.clear();
    if (idno.empty())
        return Fail(signerr::kBadArgument);
    std::string path, password;
    if (int code = SavedEntry(idno, path, password))
        return Fail(code);
    CPfxStore store;
    const int imported = store.ImportPfxFile(path, password);
    // The copy is written under the same password as the saved file, and this is its last use, so
    // it is wiped before the results are checked.
    const std::string bytes = imported ? std::string() : store.Export(password);
    OPENSSL_cleanse(password.data(), password.size());
    if (imported)
        return Fail(imported, store.LastError());
    if (std::none_of(store.Items().begin(), store.Items().end(), [](const CPfxStore::Item& item) { return item.key; }))
        return Fail(signerr::kNoPrivateKey);
    if (bytes.empty())
        return Fail(signerr::kExportFailed);
    std::string folder = folderArgument;
    if (folder.empty() && !(CanPrompt() && m_prompter->ChooseFolder(ExportFolderTitle(), m_strUserHome, folder) &&
                            !folder.empty()))
        return Fail(signerr::kCancelled);
    CByteBuffer out;
    const std::string target = folder + "/" + m_strP12FileName;
    if (!out.Assign(bytes) || !out.WriteFile(target))
        return Fail(signerr::kPfxNotWritten);
    m_strExportedFile = target;
    return 0;
}

// Builds the path without creating it: desktop "/home/u/Desktop", ID "AB12" and type "S" give
// "/home/u/Desktop/Tollo/AB12/S". It resets the error state, so callers must not have a failure
// recorded that they still need.
std::string CCapiCore::getP12FinalPath(const std::string& idno) {
    ResetError();
    if (idno.empty()) {
        Fail(signerr::kBadArgument);
        return {};
    }
    return m_strDesktop.empty() ? std::string() : m_strDesktop + "/Tollo/" + idno + "/" + m_strCertType;
}

// Copies a PFX file from a chosen folder to the ID's own folder and saves an entry for the copy.
// Nothing is written until the password has opened the file and the ID's certificate has been
// found in it.
int CCapiCore::p12Import(const std::string& idno, const std::string& certDN) {
    ResetError();
    if (idno.empty())
        return Fail(signerr::kBadArgument);
    const std::vector<std::string> list = ParseCertList(certDN);
    std::string folder;
    const bool chosen =
        CanPrompt() && m_prompter->ChooseFolder(ChooseFolderTitle(), m_strLastFolder, folder) && !folder.empty();
    m_strLastFolder = chosen ? folder : std::string();
    if (!chosen)
        return Fail(signerr::kCancelled);
    CByteBuffer bytes;
    const std::string source = PfxInFolder(folder);
    if (source.empty() || !bytes.ReadFile(source))
        return Fail(signerr::kPfxMissing);
    if (!CPfxStore::IsPfx(bytes.View()))
        return Fail(signerr::kBadPkcs12);
    const ISignPrompter::PasswordForm form = PasswordFormFor();
    std::string password;
    if (!CanPrompt() || !m_prompter->AskPassword(form, password))
        return Fail(signerr::kCancelled);
    CPfxStore store;
    // From here on the result is held in a local code and recorded at the end. That lets the
    // password be wiped in one place, and the reset inside getP12FinalPath cannot lose it.
    int code = store.ImportPfxBlob(bytes.View(), password);
    if (!code && !(list.empty() ? FindCertByFilter(store, "S_CN=" + idno) : FindCertByList(store, list, idno)))
        code = signerr::kCertNotFound;
    const std::string target = getP12FinalPath(idno);
    if (!code && (target.empty() || !CZelPath::CreateDirectories(target)))
        code = signerr::kCannotMakeFolder;
    // The bytes are copied unchanged, so the same password opens the copy. It takes the configured
    // name even when the source was called "certsig.p12".
    if (!code && !bytes.WriteFile(target + "/" + m_strP12FileName))
        code = signerr::kPfxNotWritten;
    if (!code)
        code = CPropertiesFile::SaveEntry(PropertiesPath(), idno, target + "/" + m_strP12FileName, password);
    OPENSSL_cleanse(password.data(), password.size());
    return code ? Fail(code, store.LastError()) : 0;
}

namespace {

// Most significant byte first, in four bytes: 2048 is written as 00 00 08 00.
void PutInt(std::string& record, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        record += static_cast<char>((value >> shift) & 0xFF);
}

// A key number, most significant byte first, padded to its field's width.
bool PutNumber(std::string& record, EVP_PKEY* key, const char* name, int width) {
    // Starts as null so that OpenSSL allocates the number. It may be a private one, hence
    // BN_clear_free and the wiped field.
    BIGNUM* number = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &number) != 1)
        return false;
    std::string field(static_cast<size_t>(width), '\0');
    // BN_bn2binpad fills up with zeros on the left and returns -1 when the number does not fit, so
    // a too small width is noticed and nothing is cut off.
    const bool ok = BN_bn2binpad(number, reinterpret_cast<unsigned char*>(field.data()), width) == width;
    BN_clear_free(number);
    record += field;
    OPENSSL_cleanse(field.data(), field.size());
    return ok;
}

} // namespace

// Writes key and certificate into one binary record, encrypts it with Triple DES and returns it as
// Base64. Failures are gathered in code, so the end of the method can wipe the record and the
// password whatever happened.
std::string CCapiCore::p12ExportMobile(const std::string& idno, const std::string& certDN) {
    ResetError();
    if (idno.empty()) {
        Fail(signerr::kBadArgument);
        return {};
    }
    const std::vector<std::string> list = ParseCertList(certDN);
    std::string path, password;
    if (int code = SavedEntry(idno, path, password)) {
        Fail(code);
        return {};
    }
    CPfxStore store;
    const int imported = store.ImportPfxFile(path, password);
    const CPfxStore::Item* found =
        imported ? nullptr : list.empty() ? FindCertByFilter(store, "S_CN=" + idno) : FindCertByList(store, list, idno);
    const std::string tag =
        CProfile::GetString(CEnvMgr::GetConfigDir() + "/Vantor.ini", "Mobile", "PackageTag", "ZMPK");
    std::string record;
    int code = imported ? imported : !found ? signerr::kBadSubject : 0;
    if (!code) {
        // The record of the mobile reader: tag, key size and numbers, then the certificate's texts.
        EVP_PKEY* key = found->key.get();
        const int bits = EVP_PKEY_get_bits(key);
        BIGNUM* exponent = nullptr;
        unsigned long e = 0;
        // The size must divide by 16 so that the half-length fields are whole bytes: 2048 bits
        // give 256 and 128. The exponent is written in four bytes, so a larger one is refused.
        if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA || bits % 16 ||
            EVP_PKEY_get_bn_param(key, "e", &exponent) != 1 || (e = BN_get_word(exponent)) > 0xFFFFFFFFul)
            code = signerr::kExportFailed;
        BN_free(exponent);
        record = tag;
        PutInt(record, static_cast<uint32_t>(bits));
        PutInt(record, static_cast<uint32_t>(e));
        const int n8 = bits / 8, n16 = bits / 16;
        // The order and widths are the record's format. For a 2048-bit key the numbers take 256 +
        // 5 * 128 + 256 = 1152 bytes.
        if (!code && !(PutNumber(record, key, "n", n8) && PutNumber(record, key, "rsa-factor1", n16) &&
                       PutNumber(record, key, "rsa-factor2", n16) && PutNumber(record, key, "rsa-exponent1", n16) &&
                       PutNumber(record, key, "rsa-exponent2", n16) &&
                       PutNumber(record, key, "rsa-coefficient1", n16) && PutNumber(record, key, "d", n8)))
            code = signerr::kExportFailed;
        const CCertInfo info(found->cert.get());
        const std::string cn = info.GetCN();
        CByteBuffer serial, finger, der = info.Der();
        const std::string serialHex = info.GetSerial();
        // Turns the hex text back into bytes, two digits at a time: "01A3" gives 01 and A3.
        for (size_t i = 0; i + 1 < serialHex.size(); i += 2) {
            const char byte = static_cast<char>(std::stoi(serialHex.substr(i, 2), nullptr, 16));
            serial.Append(&byte, 1);
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int digestLength = 0;
        X509_digest(found->cert.get(), EVP_sha1(), digest, &digestLength);
        // The name, the serial number and the certificate carry a length in front. The fingerprint
        // does not; SHA-1 has 20 bytes.
        PutInt(record, static_cast<uint32_t>(cn.size()));
        record += cn;
        PutInt(record, static_cast<uint32_t>(serial.Length()));
        record += serial.View();
        record.append(reinterpret_cast<const char*>(digest), digestLength);
        record += info.GetNotBefore() + info.GetNotAfter();
        PutInt(record, static_cast<uint32_t>(der.Length()));
        record += der.View();
    }
    std::string result;
    if (!code) {
        // The tag enters the key as well as the record, so a changed PackageTag also changes the
        // encryption. The 24 bytes are the three keys of Triple DES.
        std::array<uint8_t, 24> key = MobilePackageKey(password, tag);
        CDesCipher cipher;
        cipher.SetAlgorithm(CDesCipher::kTdea3);
        cipher.SetKey(key.data(), static_cast<int32_t>(key.size()));
        OPENSSL_cleanse(key.data(), key.size());
        CByteBuffer text;
        // The tag is tested before the encryption runs; one that is not accepted ends as
        // kEncryptFailed.
        if (!IsMobilePackageTag(tag) || !cipher.Encrypt(record.data(), static_cast<int32_t>(record.size())) ||
            !text.ToBase64(cipher.Output().Data(), cipher.Output().Length()))
            code = signerr::kEncryptFailed;
        else
            result = text.Str();
    }
    // Until here the record holds the private key in clear.
    OPENSSL_cleanse(record.data(), record.size());
    OPENSSL_cleanse(password.data(), password.size());
    if (code)
        Fail(code, store.LastError());
    return result;
}

std::string CCapiCore::createPkcs10(const std::string& idno, int keyBits) {
    ResetError();
    if (idno.empty()) {
        Fail(signerr::kBadArgument);
        return {};
    }
    // Soft containers: the installation writes the key into the user's PFX file, and a token's
    // keys never leave it.
    CKeyContainer container;
    std::string request;
    int code = container.SelectProvider(CKeyStore::kSoft);
    if (!code && !(code = container.SetKeyBits(keyBits))) {
        container.SetKeySpec(CKeyContainer::kKeyExchange);
        request = container.CreateRequest(CUtilLib::ANSItoUTF16(idno));
        code = container.GetErrorCode();
    }
    if (code)
        Fail(code, container.GetCapiError());
    return request;
}

// Does the first half of both install methods: puts the certificate with its waiting key, then
// bundles the two under a new password. It writes no PFX file; entry, pfx and password go to
// FinishInstall, and the caller wipes the secrets.
int CCapiCore::InstallAndExport(const std::string& idno, const std::string& certB64, CCertStore::Entry& entry,
                                std::string& pfx, std::string& password) {
    ResetError();
    if (idno.empty() || certB64.empty())
        return Fail(signerr::kBadArgument);
    CKeyContainer container;
    if (int code = container.InstallCertificate(certB64, idno))
        return Fail(code, container.GetCapiError());
    CCertStore my;
    if (!my.Open(CCertStore::kMy))
        return Fail(signerr::kPersonalStoreFailed);
    if (int code = FindInstalledCert(my, container.GetInstalledFilter(), entry))
        return Fail(code);

    // The file gets a password of the user's choosing: the ID is known to others.
    ISignPrompter::ChangeForm form = ChangeFormFor();
    // The range is raised to at least 8 characters, and the upper limit with it so that it cannot
    // fall below: a preset maximum of 6 gives 8 to 8, one of 16 gives 8 to 16.
    form.askOld = false;
    form.minLength = 8;
    form.maxLength = std::max(m_nPwMax, 8);
    std::string unused, confirmation;
    const bool given = CanPrompt() && m_prompter->ChangePassword(form, unused, password, confirmation);
    const bool same = password == confirmation;
    OPENSSL_cleanse(confirmation.data(), confirmation.size());
    // Cancelling leaves the certificate and its key in the stores, as only FinishInstall removes
    // them.
    if (!given || password.empty())
        return Fail(signerr::kCancelled);
    if (!same)
        return Fail(signerr::kPasswordsDiffer);

    std::unique_ptr<CKeyStore> keys = CKeyStore::Open(entry.keyProv.provider);
    CKeyStore::PKey key = keys ? keys->PrivateKey(entry.keyProv.container) : nullptr;
    // d2i_X509 moves the pointer it is given past the parsed bytes, so it gets a pointer of its
    // own.
    const auto* der = reinterpret_cast<const unsigned char*>(entry.der.data());
    std::unique_ptr<X509, CPfxStore::X509Free> cert(d2i_X509(nullptr, &der, static_cast<long>(entry.der.size())));
    if (!key || !cert)
        return Fail(signerr::kPersonalStoreDenied, OpenSslError());
    CPfxStore bundle;
    bundle.Add({std::move(cert), std::shared_ptr<EVP_PKEY>(key.release(), EVP_PKEY_free)});
    pfx = bundle.Export(password);
    return pfx.empty() ? Fail(signerr::kExportFailed, OpenSslError()) : 0;
}

// The order protects the key: it is removed from the stores only after the PFX file is written. If
// writing fails, the stores still hold it. A failed save of the entry is reported, but by then the
// file is the key's home.
int CCapiCore::FinishInstall(const std::string& idno, const std::string& folder, const CCertStore::Entry& entry,
                             const std::string& pfx, const std::string& password) {
    if (folder.empty() || !CZelPath::CreateDirectories(folder))
        return Fail(signerr::kCannotMakeFolder);
    const std::string path = (folder.back() == '/' ? folder : folder + "/") + m_strP12FileName;
    CByteBuffer bytes;
    if (!bytes.Assign(pfx) || !bytes.WriteFile(path))
        return Fail(signerr::kPfxWriteFailed, errno);
    // From now on the file holds the key: nothing of it stays behind in the stores.
    CCertStore my;
    if (my.Open(CCertStore::kMy))
        my.Remove(entry.thumbprint);
    if (std::unique_ptr<CKeyStore> keys = CKeyStore::Open(entry.keyProv.provider))
        keys->Delete(entry.keyProv.container);
    const int saved = CPropertiesFile::SaveEntry(PropertiesPath(), idno, path, password);
    return saved ? Fail(saved) : 0;
}

int CCapiCore::installCert(const std::string& idno, const std::string& certB64) {
    CCertStore::Entry entry;
    std::string pfx, password;
    // getP12FinalPath resets the error state, which does no harm here because it runs only after
    // InstallAndExport succeeded.
    if (!InstallAndExport(idno, certB64, entry, pfx, password))
        FinishInstall(idno, getP12FinalPath(idno), entry, pfx, password);
    OPENSSL_cleanse(password.data(), password.size());
    OPENSSL_cleanse(pfx.data(), pfx.size());
    // Both helpers record their failures through Fail, so the member holds the result of whichever
    // ran last.
    return m_nErrorCode;
}

int CCapiCore::installCert2(const std::string& idno, const std::string& certB64, const std::string& pfxFilePath) {
    CCertStore::Entry entry;
    std::string pfx, password;
    if (!InstallAndExport(idno, certB64, entry, pfx, password)) {
        // A path that names the file counts as its folder.
        std::string folder = pfxFilePath;
        // "/a/b/certsig.p12" has the name at 5 and is cut to "/a/b/"; FinishInstall copes with the
        // slash at the end. A path that begins with the name is not cut.
        for (const std::string& name : {m_strP12FileName, std::string("certsig.p12")}) {
            const size_t at = folder.find(name);
            if (at != std::string::npos && at >= 1) {
                folder.resize(at);
                break;
            }
        }
        if (folder.empty() &&
            !(CanPrompt() && m_prompter->ChooseFolder(SavePathTitle(), m_strUserHome, folder) && !folder.empty()))
            Fail(signerr::kCancelled);
        else
            FinishInstall(idno, folder, entry, pfx, password);
    }
    OPENSSL_cleanse(password.data(), password.size());
    OPENSSL_cleanse(pfx.data(), pfx.size());
    return m_nErrorCode;
}
