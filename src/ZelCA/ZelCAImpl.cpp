#include "ZelCA/ZelCAImpl.h"

#include "BRDurododideATL/BRCapi.h"
#include "BRDurododideATL/ErrorText.h"
#include "CaSettings/CaSettings.h"
#include "CaSettings/SignatureEscape.h"
#include "IZelMainFrame.h"
#include "IZelMainProc.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/script/SecretVault.h"
#include "ZelAccountText.h"
#include "ZelCA/ValidityCheck.h"
#include "ZelCommon/UtilLib.h"
#include "ZelUserInfo.h"

#include <openssl/crypto.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>
#include <future>

namespace {

// A field of a signature block: its length in four digits, then its bytes; a field that does
// not fit four digits cannot be carried.
bool AddField(std::string& block, const std::string& field) {
    if (field.size() > 9999) return false;
    char length[8];
    std::snprintf(length, sizeof length, "%04zu", field.size());
    block += length + field;
    return true;
}

// The certificate password of a CA record, without the blanks that pad it.
std::string RecordPassword(const IZelCA::CARecord& record) {
    std::string password = record[2];
    password.erase(password.find_last_not_of(' ') + 1);
    return password;
}

bool Unsigned(const std::string& flag) {
    return !flag.empty() && (flag[0] == 'N' || flag[0] == 'n');
}

// The PKCS#1 flags of the design: SHA-1, Base64.
constexpr int kP1Flags = 257;

} // namespace

CZelCAImpl::~CZelCAImpl() {
    OPENSSL_cleanse(m_strOutput.data(), m_strOutput.size());
}

void CZelCAImpl::Init(zel::HWND, IZelMainFrame* frame, ZelUserInfo* userInfo) {
    m_pMainFrame = frame;
    m_pUserInfo = userInfo;
    m_log.Open(CValiditySettings::Read().log);
    if (!m_pUserInfo) return;
    LoadCAData();
    m_log.Write("Start GenCertThread");
    ResetSigners();
}

int CZelCAImpl::Mode() const {
    const std::string& flag = m_pUserInfo ? m_pUserInfo->m_strCAFlag : std::string();
    switch (flag.empty() ? '\0' : flag[0]) {
    case 'Y': case 'y': return 1;
    case 'N': case 'n': return 2;
    case 'I': case 'i': return 3;
    case 'S': case 's': return 4;
    default: return -1;
    }
}

void CZelCAImpl::LoadCAData() {
    // No password or folder is made up for an ID without a stored entry.
    std::vector<CaSettingsEntry> entries;
    if (!CCaSettings::ReadAll(m_pUserInfo->m_strUserID, entries)) return;
    for (CaSettingsEntry& entry : entries) {
        const auto record = m_pUserInfo->m_mapCAInfo.find(entry.userId);
        if (record != m_pUserInfo->m_mapCAInfo.end()) {
            record->second[2] = entry.password;
            record->second[3] = CUtilLib::UTF8toANSI(entry.folder);
        }
        OPENSSL_cleanse(entry.password.data(), entry.password.size());
    }
}

bool CZelCAImpl::SaveCAData() {
    std::vector<CaSettingsEntry> entries;
    for (const auto& [id, record] : m_pUserInfo->m_mapCAInfo)
        entries.push_back({id, record[2], CUtilLib::ANSItoUTF8(zel::TrimBlanks(record[3]))});
    const bool saved = CCaSettings::WriteAll(m_pUserInfo->m_strUserID, entries);
    for (CaSettingsEntry& entry : entries)
        OPENSSL_cleanse(entry.password.data(), entry.password.size());
    ResetSigners();
    return saved;
}

void CZelCAImpl::ResetSigners() {
    std::vector<std::shared_ptr<CCaSigner>> signers;
    for (const auto& [id, record] : m_pUserInfo->m_mapCAInfo) {
        std::string password = RecordPassword(record);
        signers.push_back(std::make_shared<CCaSigner>(id, zel::TrimBlanks(record[3]), password, record[1]));
        OPENSSL_cleanse(password.data(), password.size());
    }
    m_signers.Reset(std::move(signers));
}

int CZelCAImpl::Sign(const std::string& idNo, const std::string&) {
    // The signed text: the user id and the time, so that each signature is new.
    const std::string text =
        (m_pUserInfo ? m_pUserInfo->m_strUserID : std::string()) + std::to_string(int64_t(std::time(nullptr)));
    return SignText(zel::TrimBlanks(idNo), text, false);
}

int CZelCAImpl::SignOrder(const std::string& idNo, const std::string& text) {
    const std::string id = zel::TrimBlanks(idNo);
    if (Mode() != 2 && NeedSignByID(id)) {
        CARecord record;
        if (!GetUserCAInfo(id, record) || zel::TrimBlanks(record[3]).empty()) {
            m_strOutput += kEmptyBlock;
            return -5;
        }
    }
    return SignText(id, text, true);
}

int CZelCAImpl::SignText(const std::string& id, const std::string& text, bool sha256) {
    const int mode = Mode();
    if (mode == 2) {
        m_strOutput += kEmptyBlock;
        m_log.Write(" CA_RET_OK_FORCE_NOT_USE ZelCA -> Ret: 2");
        return 2;
    }
    const std::shared_ptr<CCaSigner> signer = m_signers.Find(id);
    if (!signer) {
        // An ID that must sign and has no signer would send its order unsigned.
        m_strOutput += kEmptyBlock;
        return NeedSignByID(id) ? CCaSigner::kNoCertificate : 2;
    }
    // The caller never waits for a selection: a signer still being prepared is not ready.
    const std::unique_lock<std::mutex> lock(signer->lock, std::try_to_lock);
    if (!lock) {
        m_strOutput += kEmptyBlock;
        return CCaSigner::kNotPrepared;
    }
    if (!signer->Unsigned() && !signer->path.empty() && CCaSigners::Replaced(*signer)) {
        // A certificate file renewed since its selection is selected again, with the record's
        // password: the key of the file it replaced signs nothing more, and a file that did not
        // open before is tried again. A file gone since keeps the key selected at login.
        CARecord record;
        std::string password = GetUserCAInfo(id, record) ? RecordPassword(record) : std::string();
        CCaSigners::Select(*signer, password, m_log);
        OPENSSL_cleanse(password.data(), password.size());
        OPENSSL_cleanse(record[2].data(), record[2].size());
    }
    const int status = signer->status;
    if (status != CCaSigner::kReady || signer->Unsigned() || !signer->capi) {
        m_strOutput += kEmptyBlock;
        return status;
    }
    BRCapi& capi = *signer->capi;
    const int digest = sha256 ? BRCapi::kSha256 : 0;
    std::string block;
    bool made = false;
    if (mode == 4) {
        const std::string signature = capi.signP1v2(text, kP1Flags | digest);
        made = !signature.empty() && AddField(block, text) && AddField(block, signature) &&
               AddField(block, capi.getCert()) && AddField(block, capi.getCertSerial()) && AddField(block, id);
    } else {
        const std::string signature = capi.signPkcs7v2(text, digest);
        made = !signature.empty() && AddField(block, {}) && AddField(block, EscapeSignature(signature)) &&
               AddField(block, {}) && AddField(block, id);
    }
    if (!made) {
        m_strOutput += kEmptyBlock;
        return CCaSigner::kFailed;
    }
    m_strOutput += block;
    return status;
}

int CZelCAImpl::ChangeCAPasswd(const std::string&, const std::string&, const std::string&, const std::string&) {
    CPrompt::Show(CUtilLib::UTF8toANSI("不支援變更憑證密碼"), "ZelCA", zel::MB_OK | zel::MB_ICONWARNING); // UTF-8
    return 1;
}

std::string CZelCAImpl::GetCAPasswdByID(const std::string& idNo) {
    CARecord record;
    return GetUserCAInfo(idNo, record) ? record[2] : std::string();
}

std::string CZelCAImpl::GetCAPasswdByAcc(const std::string& account) {
    return m_pUserInfo ? GetCAPasswdByID(m_pUserInfo->GetIdByAccount(account)) : std::string();
}

bool CZelCAImpl::GetUserCAInfo(const std::string& idNo, CARecord& record) {
    if (!m_pUserInfo) return false;
    const auto found = m_pUserInfo->m_mapCAInfo.find(zel::TrimBlanks(idNo));
    if (found == m_pUserInfo->m_mapCAInfo.end()) return false;
    record = found->second;
    return true;
}

void CZelCAImpl::SetUserCAInfo(const std::string& idNo, const std::string& text0, const std::string& text1,
                               const std::string& text2, const std::string& text3) {
    if (m_pUserInfo)
        m_pUserInfo->m_mapCAInfo[zel::TrimBlanks(idNo)] = {text0, text1, CSecretVault::Redeem(text2), text3};
}

void CZelCAImpl::RemoveUserCAInfo(const std::string& idNo) {
    if (!m_pUserInfo) return;
    const auto found = m_pUserInfo->m_mapCAInfo.find(zel::TrimBlanks(idNo));
    if (found == m_pUserInfo->m_mapCAInfo.end()) return;
    OPENSSL_cleanse(found->second[2].data(), found->second[2].size());
    m_pUserInfo->m_mapCAInfo.erase(found);
}

void CZelCAImpl::ClearUserCAInfo() {
    if (!m_pUserInfo) return;
    for (auto& [id, record] : m_pUserInfo->m_mapCAInfo)
        OPENSSL_cleanse(record[2].data(), record[2].size());
    m_pUserInfo->m_mapCAInfo.clear();
}

bool CZelCAImpl::ProcessCAInfo(int mode, const CARecords& records) {
    if ((mode != 2 && mode != 3 && mode != 4) || !m_pUserInfo) return false;
    if (mode == 4) ClearUserCAInfo();
    for (const auto& [id, record] : records)
        SetUserCAInfo(id, record[0], record[1], record[2], record[3]);
    // The records hold for this session either way; a file that cannot be written is told, so
    // that nobody believes the passwords kept for the next login.
    return SaveCAData();
}

bool CZelCAImpl::NeedSignByID(const std::string& idNo) {
    switch (Mode()) {
    case 2: return false;
    case 3:
    case 4: {
        CARecord record;
        return GetUserCAInfo(idNo, record) && !Unsigned(record[1]);
    }
    default: return true;
    }
}

bool CZelCAImpl::NeedSignByAcc(const std::string& account) {
    return NeedSignByID(m_pUserInfo ? m_pUserInfo->GetIdByAccount(account) : std::string());
}

int CZelCAImpl::CheckCAPasswd(const std::string& idNo, const std::string& certId, const std::string& password) {
    if (certId.empty()) return -5;
    const std::string path = CCaSigners::FindCertFile(certId);
    if (path.empty()) return -7;
    // A component object of its own: the signers' selections stay as they are.
    BRCapi capi;
    capi.presetPasswdLengthRange(4, 16);
    // A script hands in a password handle; other callers the password. A handle that redeems
    // nothing (its screen is gone) opens nothing, and asks nobody for a password either.
    std::string secret = CSecretVault::Redeem(password);
    if (secret.empty() && CSecretVault::IsHandle(password)) return signerr::kWrongPassword;
    const int result = capi.selectUser3(zel::TrimBlanks(idNo), "//S_C=TW//", path, secret);
    OPENSSL_cleanse(secret.data(), secret.size());
    return result;
}

std::string CZelCAImpl::Today() const {
    if (IZelMainProc* proc = m_pMainFrame ? m_pMainFrame->GetMainProc() : nullptr) {
        const std::string date = proc->GetServerDate();
        if (date.size() == 8) return date;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

bool CZelCAImpl::CACheckValid(ZelUserInfo* userInfo) {
    if (m_bChecking || !userInfo) return false;
    m_bChecking = true;
    m_pUserInfo = userInfo;
    std::vector<CValidityOwner> owners;
    for (const ZelAccInfo& account : userInfo->m_arrAccInfo)
        owners.push_back({zel::TrimBlanks(account[ZelAccInfo::PersonID]), account[ZelAccInfo::AccntName]});
    const CValiditySettings settings = CValiditySettings::Read();
    m_log.Write("CACheckValid start...");
    // The check runs beside the user-interface thread, which keeps serving events while it
    // waits; the wait always ends with the check (its requests time out after 30 s), so nothing
    // it writes outlives this call.
    auto run = std::async(std::launch::async, [settings, owners, today = Today()] {
        std::pair<int, std::pair<CValidityLists, std::string>> result;
        result.first = CValidityCheck::Run(settings, owners, today, result.second.first, result.second.second);
        return result;
    });
    while (run.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    auto [code, outcome] = run.get();
    m_lists = std::move(outcome.first);
    m_strLastMessage = std::move(outcome.second);
    m_log.Write(m_strLastMessage);
    m_log.Write("CACheckValid end...");
    m_bChecking = false;
    return code == CValidityAnswer::kValid;
}
