/*
 * Puts a UTF-8 face on the signing core: a call converts its texts, hands them to the core and
 * converts the answer back. Names, paths, titles and passwords go in as the engine's ANSI text,
 * while content to sign or hash, and the name of a file to hash, go in as UTF-16. Numbers and
 * flags pass through unchanged. State lives in the core, so a certificate must be selected before
 * the calls that read it or sign with it, and an error code is read from the same object.
 */
#include "BRDurododideATL/BRCapi.h"

#include "BRDurododideATL/CapiCore.h"
#include "BRDurododideATL/QtSignPrompter.h"

#include "ZelCommon/UtilLib.h"

#include <QString>

// The flag is declared in both classes, so callers of this one do not need the core's header, and
// dwFlags reaches the core untranslated. If the two values drifted apart, a caller asking for
// SHA-256 would be setting some other bit.
static_assert(BRCapi::kSha256 == CCapiCore::kSha256);

namespace {

// For IDs, paths, labels and passwords, which the core holds as ANSI text. Content to sign goes
// through Utf16 instead and so does not depend on what the ANSI encoding can express.
std::string Engine(const std::string& utf8) {
    return CUtilLib::UTF8toANSI(utf8);
}
std::string Utf8(const std::string& engine) {
    return CUtilLib::ANSItoUTF8(engine);
}
// The length is passed along, so a zero byte inside the content does not cut it short. A character
// outside the basic plane becomes two units: the UTF-8 bytes F0 9F 98 80 turn into D83D DE00.
std::u16string Utf16(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
}

} // namespace

// The core gets a bare pointer to the prompter. The header declares m_prompter before m_core, so
// the prompter is built first and destroyed last; with the members swapped, the core would be
// built from a pointer not yet set.
BRCapi::BRCapi()
    : m_prompter(std::make_unique<CQtSignPrompter>()), m_core(std::make_unique<CCapiCore>(m_prompter.get())) {
}

// Defined here, where CCapiCore and CQtSignPrompter are complete types; the unique_ptr members
// could not delete them in the header.
BRCapi::~BRCapi() = default;

std::string BRCapi::getVersion() {
    return Utf8(m_core->getVersion());
}
int BRCapi::getErrorCode() {
    return m_core->getErrorCode();
}
std::string BRCapi::getErrorMessage() {
    return Utf8(m_core->getErrorMessage());
}
int BRCapi::getCapiErrorCode() {
    return m_core->getCapiErrorCode();
}
std::string BRCapi::getCapiErrorMsg() {
    return Utf8(m_core->getCapiErrorMsg());
}
std::string BRCapi::getUserHome() {
    return Utf8(m_core->getUserHome());
}
// Gives the folder for the ID's certificate file, without the file name; the text is empty when no
// desktop folder was found.
std::string BRCapi::getP12FinalPath(const std::string& idno) {
    return Utf8(m_core->getP12FinalPath(Engine(idno)));
}
std::string BRCapi::getWindowsSystemName() {
    return Utf8(m_core->getWindowsSystemName());
}
std::string BRCapi::selectPath(const std::string& title) {
    return Utf8(m_core->selectPath(Engine(title)));
}
int BRCapi::selectUser(const std::string& idno, const std::string& certDN) {
    return m_core->selectUser(Engine(idno), Engine(certDN));
}
void BRCapi::setDefaultCertType(const std::string& certType) {
    m_core->setDefaultCertType(Engine(certType));
}
void BRCapi::setDefaultP12FileName(const std::string& p12Filename) {
    m_core->setDefaultP12FileName(Engine(p12Filename));
}
void BRCapi::alertTobeSignContent(int mode) {
    m_core->alertTobeSignContent(mode);
}
// An empty result means failure, and getErrorCode then tells the reason.
std::string BRCapi::getCurrentP12FileName(const std::string& idno) {
    return Utf8(m_core->getCurrentP12FileName(Engine(idno)));
}
void BRCapi::clearSelect() {
    m_core->clearSelect();
}
// Differs from selectUser3 in where the path and password end up: here the core saves them under
// the ID in the properties file.
int BRCapi::selectUser2(const std::string& idno, const std::string& certDN, const std::string& pfxFileName,
                        const std::string& pfxPass) {
    return m_core->selectUser2(Engine(idno), Engine(certDN), Engine(pfxFileName), Engine(pfxPass));
}
// The core keeps the path and password in memory and saves nothing to the properties file; signP1
// and signPkcs7 reopen the file from there.
int BRCapi::selectUser3(const std::string& idno, const std::string& certDN, const std::string& pfxFileName,
                        const std::string& pfxPass) {
    return m_core->selectUser3(Engine(idno), Engine(certDN), Engine(pfxFileName), Engine(pfxPass));
}
void BRCapi::setDefaultJvmVersion(const std::string& jvmVersion) {
    m_core->setDefaultJvmVersion(Engine(jvmVersion));
}
std::string BRCapi::getCurrentJvmVersion() {
    return Utf8(m_core->getCurrentJvmVersion());
}
int BRCapi::checkJvmVersion() {
    return m_core->checkJvmVersion();
}
// The core takes the ID and the key size; the third argument has no effect and is kept for the
// component's interface.
std::string BRCapi::createPkcs10(const std::string& idno, int keyBits, const std::string& /*p8FileName*/) {
    return Utf8(m_core->createPkcs10(Engine(idno), keyBits));
}
int BRCapi::installCert(const std::string& idno, const std::string& certB64) {
    return m_core->installCert(Engine(idno), Engine(certB64));
}
int BRCapi::installCert2(const std::string& idno, const std::string& certB64,
                         const std::string& pfxFilePath) {
    return m_core->installCert2(Engine(idno), Engine(certB64), Engine(pfxFilePath));
}
int BRCapi::p12Import(const std::string& idno, const std::string& certDN) {
    return m_core->p12Import(Engine(idno), Engine(certDN));
}
int BRCapi::checkP12Imported(const std::string& idno) {
    return m_core->checkP12Imported(Engine(idno));
}
int BRCapi::p12Export(const std::string& idno, const std::string& path) {
    return m_core->p12Export(Engine(idno), Engine(path));
}
std::string BRCapi::p12ExportMobile(const std::string& idno, const std::string& certDN) {
    return Utf8(m_core->p12ExportMobile(Engine(idno), Engine(certDN)));
}
std::string BRCapi::getExportedP12FileName() {
    return Utf8(m_core->getExportedP12FileName());
}
int BRCapi::presetPasswdLengthRange(int min, int max) {
    return m_core->presetPasswdLengthRange(min, max);
}
int BRCapi::presetPasswdForm(const std::string& passFormTitle, const std::string& passwdLabel) {
    return m_core->presetPasswdForm(Engine(passFormTitle), Engine(passwdLabel));
}
int BRCapi::presetChangePasswdForm(const std::string& changePassFormTitle,
                                   const std::string& changePassOldLabel,
                                   const std::string& changePassNewLabel,
                                   const std::string& changePassRetryLabel) {
    return m_core->presetChangePasswdForm(Engine(changePassFormTitle), Engine(changePassOldLabel),
                                          Engine(changePassNewLabel), Engine(changePassRetryLabel));
}
int BRCapi::changePfxPasswdByIdno(const std::string& idno) {
    return m_core->changePfxPasswdByIdno(Engine(idno));
}
int BRCapi::changePfxPasswd(const std::string& pfxFileName) {
    return m_core->changePfxPasswd(Engine(pfxFileName));
}
std::string BRCapi::getCert() {
    return Utf8(m_core->getCert());
}
std::string BRCapi::getCertSubject() {
    return Utf8(m_core->getCertSubject());
}
std::string BRCapi::getCertIssuer() {
    return Utf8(m_core->getCertIssuer());
}
std::string BRCapi::getCertSerial() {
    return Utf8(m_core->getCertSerial());
}
std::string BRCapi::getCertFinger() {
    return Utf8(m_core->getCertFinger());
}
std::string BRCapi::getCertNotBefore() {
    return Utf8(m_core->getCertNotBefore());
}
std::string BRCapi::getCertNotAfter() {
    return Utf8(m_core->getCertNotAfter());
}
std::string BRCapi::getCertCN() {
    return Utf8(m_core->getCertCN());
}
// The content skips the ANSI step because dwFlags decides in the core whether ANSI or UTF-16LE
// bytes are signed, so the core has to receive the full text.
std::string BRCapi::signP1(const std::string& strContent, int dwFlags) {
    return Utf8(m_core->signP1(Utf16(strContent), dwFlags));
}
std::string BRCapi::signPkcs7(const std::string& strContent, int dwFlags) {
    return Utf8(m_core->signPkcs7(Utf16(strContent), dwFlags));
}
int BRCapi::setMultiSign(int mode) {
    return m_core->setMultiSign(mode);
}
// Unlike signP1, this signs with the store opened at selection and does not read the PFX file
// again.
std::string BRCapi::signP1v2(const std::string& strContent, int dwFlags) {
    return Utf8(m_core->signP1v2(Utf16(strContent), dwFlags));
}
std::string BRCapi::signPkcs7v2(const std::string& strContent, int dwFlags) {
    return Utf8(m_core->signPkcs7v2(Utf16(strContent), dwFlags));
}
std::string BRCapi::regReadHKCU(const std::string& strName) {
    return Utf8(m_core->regReadHKCU(Engine(strName)));
}
int BRCapi::regWriteHKCUInt(const std::string& strName, int dw) {
    return m_core->regWriteHKCUInt(Engine(strName), dw);
}
int BRCapi::regWriteHKCUStr(const std::string& strName, const std::string& str) {
    return m_core->regWriteHKCUStr(Engine(strName), Engine(str));
}
std::string BRCapi::hash(const std::string& strPlainText, int dwFlags) {
    return Utf8(m_core->hash(Utf16(strPlainText), dwFlags));
}
// The file name goes in as UTF-16, not as engine text like the paths above.
std::string BRCapi::hashFile(const std::string& strFileName, int dwFlags) {
    return Utf8(m_core->hashFile(Utf16(strFileName), dwFlags));
}
std::string BRCapi::getMacAddress() {
    return Utf8(m_core->getMacAddress());
}
