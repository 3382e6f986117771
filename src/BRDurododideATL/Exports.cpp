// The component's 52 plain C functions, on one object made when the library is loaded. Texts
// are UTF-8 (a null pointer is the empty text); a returned text belongs to the component and
// stays valid until the next call on the same thread. One mutex serialises the calls; it is
// recursive so that a call made from a dialog's event loop on the same thread does not hang.

#include "BRDurododideATL/BRCapi.h"

#include <mutex>
#include <string>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

std::recursive_mutex& Mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

BRCapi& Capi() {
    static BRCapi capi;
    return capi;
}

// Made at load, so that the first caller meets a ready object.
[[maybe_unused]] const bool g_made = (Capi(), true);

std::string Arg(const char* text) {
    return text ? std::string(text) : std::string();
}

const char* Result(std::string text) {
    thread_local std::string result;
    result = std::move(text);
    return result.c_str();
}

} // namespace

extern "C" {

ZEL_EXPORT const char* getVersion() {
    const Lock lock(Mutex());
    return Result(Capi().getVersion());
}

ZEL_EXPORT int getErrorCode() {
    const Lock lock(Mutex());
    return Capi().getErrorCode();
}

ZEL_EXPORT const char* getErrorMessage() {
    const Lock lock(Mutex());
    return Result(Capi().getErrorMessage());
}

ZEL_EXPORT int getCapiErrorCode() {
    const Lock lock(Mutex());
    return Capi().getCapiErrorCode();
}

ZEL_EXPORT const char* getCapiErrorMsg() {
    const Lock lock(Mutex());
    return Result(Capi().getCapiErrorMsg());
}

ZEL_EXPORT const char* getUserHome() {
    const Lock lock(Mutex());
    return Result(Capi().getUserHome());
}

ZEL_EXPORT const char* getP12FinalPath(const char* idno) {
    const Lock lock(Mutex());
    return Result(Capi().getP12FinalPath(Arg(idno)));
}

ZEL_EXPORT const char* getWindowsSystemName() {
    const Lock lock(Mutex());
    return Result(Capi().getWindowsSystemName());
}

ZEL_EXPORT const char* selectPath(const char* title) {
    const Lock lock(Mutex());
    return Result(Capi().selectPath(Arg(title)));
}

ZEL_EXPORT int selectUser(const char* idno, const char* certDN) {
    const Lock lock(Mutex());
    return Capi().selectUser(Arg(idno), Arg(certDN));
}

ZEL_EXPORT void setDefaultCertType(const char* certType) {
    const Lock lock(Mutex());
    Capi().setDefaultCertType(Arg(certType));
}

ZEL_EXPORT void setDefaultP12FileName(const char* p12Filename) {
    const Lock lock(Mutex());
    Capi().setDefaultP12FileName(Arg(p12Filename));
}

ZEL_EXPORT void alertTobeSignContent(int mode) {
    const Lock lock(Mutex());
    Capi().alertTobeSignContent(mode);
}

ZEL_EXPORT const char* getCurrentP12FileName(const char* idno) {
    const Lock lock(Mutex());
    return Result(Capi().getCurrentP12FileName(Arg(idno)));
}

ZEL_EXPORT void clearSelect() {
    const Lock lock(Mutex());
    Capi().clearSelect();
}

ZEL_EXPORT int selectUser2(const char* idno, const char* certDN, const char* pfxFileName,
                           const char* pfxPass) {
    const Lock lock(Mutex());
    return Capi().selectUser2(Arg(idno), Arg(certDN), Arg(pfxFileName), Arg(pfxPass));
}

ZEL_EXPORT int selectUser3(const char* idno, const char* certDN, const char* pfxFileName,
                           const char* pfxPass) {
    const Lock lock(Mutex());
    return Capi().selectUser3(Arg(idno), Arg(certDN), Arg(pfxFileName), Arg(pfxPass));
}

ZEL_EXPORT void setDefaultJvmVersion(const char* jvmVersion) {
    const Lock lock(Mutex());
    Capi().setDefaultJvmVersion(Arg(jvmVersion));
}

ZEL_EXPORT const char* getCurrentJvmVersion() {
    const Lock lock(Mutex());
    return Result(Capi().getCurrentJvmVersion());
}

ZEL_EXPORT int checkJvmVersion() {
    const Lock lock(Mutex());
    return Capi().checkJvmVersion();
}

ZEL_EXPORT const char* createPkcs10(const char* idno, int keyBits, const char* p8FileName) {
    const Lock lock(Mutex());
    return Result(Capi().createPkcs10(Arg(idno), keyBits, Arg(p8FileName)));
}

ZEL_EXPORT int installCert(const char* idno, const char* certB64) {
    const Lock lock(Mutex());
    return Capi().installCert(Arg(idno), Arg(certB64));
}

ZEL_EXPORT int installCert2(const char* idno, const char* certB64, const char* pfxFilePath) {
    const Lock lock(Mutex());
    return Capi().installCert2(Arg(idno), Arg(certB64), Arg(pfxFilePath));
}

ZEL_EXPORT int p12Import(const char* idno, const char* certDN) {
    const Lock lock(Mutex());
    return Capi().p12Import(Arg(idno), Arg(certDN));
}

ZEL_EXPORT int checkP12Imported(const char* idno) {
    const Lock lock(Mutex());
    return Capi().checkP12Imported(Arg(idno));
}

ZEL_EXPORT int p12Export(const char* idno, const char* path) {
    const Lock lock(Mutex());
    return Capi().p12Export(Arg(idno), Arg(path));
}

ZEL_EXPORT const char* p12ExportMobile(const char* idno, const char* certDN) {
    const Lock lock(Mutex());
    return Result(Capi().p12ExportMobile(Arg(idno), Arg(certDN)));
}

ZEL_EXPORT const char* getExportedP12FileName() {
    const Lock lock(Mutex());
    return Result(Capi().getExportedP12FileName());
}

ZEL_EXPORT int presetPasswdLengthRange(int min, int max) {
    const Lock lock(Mutex());
    return Capi().presetPasswdLengthRange(min, max);
}

ZEL_EXPORT int presetPasswdForm(const char* passFormTitle, const char* passwdLabel) {
    const Lock lock(Mutex());
    return Capi().presetPasswdForm(Arg(passFormTitle), Arg(passwdLabel));
}

ZEL_EXPORT int presetChangePasswdForm(const char* changePassFormTitle, const char* changePassOldLabel,
                                      const char* changePassNewLabel, const char* changePassRetryLabel) {
    const Lock lock(Mutex());
    return Capi().presetChangePasswdForm(Arg(changePassFormTitle), Arg(changePassOldLabel),
                                         Arg(changePassNewLabel), Arg(changePassRetryLabel));
}

ZEL_EXPORT int changePfxPasswdByIdno(const char* idno) {
    const Lock lock(Mutex());
    return Capi().changePfxPasswdByIdno(Arg(idno));
}

ZEL_EXPORT int changePfxPasswd(const char* pfxFileName) {
    const Lock lock(Mutex());
    return Capi().changePfxPasswd(Arg(pfxFileName));
}

ZEL_EXPORT const char* getCert() {
    const Lock lock(Mutex());
    return Result(Capi().getCert());
}

ZEL_EXPORT const char* getCertSubject() {
    const Lock lock(Mutex());
    return Result(Capi().getCertSubject());
}

ZEL_EXPORT const char* getCertIssuer() {
    const Lock lock(Mutex());
    return Result(Capi().getCertIssuer());
}

ZEL_EXPORT const char* getCertSerial() {
    const Lock lock(Mutex());
    return Result(Capi().getCertSerial());
}

ZEL_EXPORT const char* getCertFinger() {
    const Lock lock(Mutex());
    return Result(Capi().getCertFinger());
}

ZEL_EXPORT const char* getCertNotBefore() {
    const Lock lock(Mutex());
    return Result(Capi().getCertNotBefore());
}

ZEL_EXPORT const char* getCertNotAfter() {
    const Lock lock(Mutex());
    return Result(Capi().getCertNotAfter());
}

ZEL_EXPORT const char* getCertCN() {
    const Lock lock(Mutex());
    return Result(Capi().getCertCN());
}

ZEL_EXPORT const char* signP1(const char* strContent, int dwFlags) {
    const Lock lock(Mutex());
    return Result(Capi().signP1(Arg(strContent), dwFlags));
}

ZEL_EXPORT const char* signPkcs7(const char* strContent, int dwFlags) {
    const Lock lock(Mutex());
    return Result(Capi().signPkcs7(Arg(strContent), dwFlags));
}

ZEL_EXPORT int setMultiSign(int mode) {
    const Lock lock(Mutex());
    return Capi().setMultiSign(mode);
}

ZEL_EXPORT const char* signP1v2(const char* strContent, int dwFlags) {
    const Lock lock(Mutex());
    return Result(Capi().signP1v2(Arg(strContent), dwFlags));
}

ZEL_EXPORT const char* signPkcs7v2(const char* strContent, int dwFlags) {
    const Lock lock(Mutex());
    return Result(Capi().signPkcs7v2(Arg(strContent), dwFlags));
}

ZEL_EXPORT const char* regReadHKCU(const char* strName) {
    const Lock lock(Mutex());
    return Result(Capi().regReadHKCU(Arg(strName)));
}

ZEL_EXPORT int regWriteHKCUInt(const char* strName, int dw) {
    const Lock lock(Mutex());
    return Capi().regWriteHKCUInt(Arg(strName), dw);
}

ZEL_EXPORT int regWriteHKCUStr(const char* strName, const char* str) {
    const Lock lock(Mutex());
    return Capi().regWriteHKCUStr(Arg(strName), Arg(str));
}

ZEL_EXPORT const char* hash(const char* strPlainText, int dwFlags) {
    const Lock lock(Mutex());
    return Result(Capi().hash(Arg(strPlainText), dwFlags));
}

ZEL_EXPORT const char* hashFile(const char* strFileName, int dwFlags) {
    const Lock lock(Mutex());
    return Result(Capi().hashFile(Arg(strFileName), dwFlags));
}

ZEL_EXPORT const char* getMacAddress() {
    const Lock lock(Mutex());
    return Result(Capi().getMacAddress());
}

} // extern "C"
