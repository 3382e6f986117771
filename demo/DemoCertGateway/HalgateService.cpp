#include "HalgateService.h"

#include "CertChecks.h"
#include "GatewayState.h"
#include "RequestLog.h"
#include "Scenario.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>

namespace {

constexpr const char* kClientVersion = "1.3";

const std::vector<std::string> kPublicKeyEndpoints = {"getSysCfg", "checkVersion", "doLogin", "doConnect"};
const std::vector<std::string> kSessionEndpoints = {
    "doLogout",  "iAmAlive", "getFnStatus", "qryCert",    "qryLastActiveCert", "getCn",   "applyCert",
    "renewCert", "dlCert",   "revokeCert",  "activeCert", "getRegSet",         "sendOtp", "validateOtp"};

bool Among(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::string Field(const std::map<std::string, std::string>& fields, const std::string& name) {
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

// 32 random hexadecimal digits; empty when the random source fails.
std::string NewAesKey() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    return QByteArray(reinterpret_cast<char*>(bytes), sizeof bytes).toHex().toStdString();
}

std::string NewOtpCode() {
    std::string code;
    while (code.size() < 6) {
        unsigned char byte = 0;
        if (RAND_bytes(&byte, 1) != 1) return {};
        if (byte < 250) code += char('0' + byte % 10);
    }
    return code;
}

bool ListHas(const std::string& list, const std::string& item) {
    if (item.empty()) return false;
    for (const QString& entry : QString::fromStdString(list).split(','))
        if (entry.trimmed().toStdString() == item) return true;
    return false;
}

std::string StateMessage(const std::string& state) {
    if (state == CCertRecords::kIssued) return "憑證已簽發, 尚未啟用";
    if (state == CCertRecords::kActive) return "憑證有效";
    if (state == CCertRecords::kReplaced) return "憑證已更新";
    if (state == CCertRecords::kRevoked) return "憑證已廢止";
    return "憑證已逾期";
}

bool SameCode(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

CHalgateService::CHalgateService(CGatewayState& state, CGatewayScenario& scenario, std::string baseUrl)
    : m_state(state), m_scenario(scenario), m_baseUrl(std::move(baseUrl)) {}

CHttpReply CHalgateService::Handle(bool futuresPath, const std::string& endpoint,
                                   const CHttpRequest& request) {
    const std::string logFile = RequestLogFile(m_state.GatewayFolder());
    const std::string head = request.peer + " " + request.path;
    const Fields sealed = GatewayCodec::ParseForm(request.body);
    if (request.method != "POST" ||
        !(Among(kPublicKeyEndpoints, endpoint) || Among(kSessionEndpoints, endpoint))) {
        const bool known = Among(kPublicKeyEndpoints, endpoint) || Among(kSessionEndpoints, endpoint);
        CHttpReply reply;
        reply.status = known ? 405 : 404;
        CRequestLog::Append(logFile, head + " " + std::to_string(reply.status));
        return reply;
    }
    m_scenario.Refresh();
    if (Among(kPublicKeyEndpoints, endpoint)) {
        Fields fields;
        bool opened = true;
        for (const auto& [name, value] : sealed)
            opened = opened && GatewayCodec::PublicKeyOpen(m_state.Key(), value, fields[name]);
        std::string user = "-";
        // Every failure to open gets the same answer, whichever field and whatever the cause.
        const Reply reply =
            opened ? PublicKeyCall(futuresPath, endpoint, fields, user) : Reply("1", "無法解讀請求內容");
        const std::string lengths = opened ? CRequestLog::FieldLengths(fields) : "(not opened)";
        CRequestLog::Append(logFile, head + " user=" + user + " rtnCode=" + reply.RtnCode() + " " + lengths);
        if (auto pwd = fields.find("pwd"); pwd != fields.end())
            OPENSSL_cleanse(pwd->second.data(), pwd->second.size());
        return Seal(endpoint, reply, nullptr);
    }
    Fields fields;
    Session* session = FindSession(endpoint, sealed, fields);
    const CGatewayProfile* profile = session ? m_state.Profiles().Find(session->loginId) : nullptr;
    if (!profile) {
        CRequestLog::Append(logFile, head + " 401 no session " + CRequestLog::FieldLengths(sealed));
        CHttpReply reply;
        reply.status = 401;
        return reply;
    }
    MarkUsed(*session, std::time(nullptr));
    const std::string aesKey = session->aesKey; // doLogout ends the session
    const Reply reply = SessionCall(endpoint, *profile, fields, *session);
    CRequestLog::Append(logFile, head + " user=" + profile->loginId + " rtnCode=" + reply.RtnCode() + " " +
                                     CRequestLog::FieldLengths(fields));
    return Seal(endpoint, reply, &aesKey);
}

CHttpReply CHalgateService::Seal(const std::string& endpoint, const Reply& answer,
                                 const std::string* aesKey) const {
    Reply reply = answer;
    for (const auto& [name, value] : m_scenario.ReplyFields(endpoint))
        reply.Set(name, value);
    const std::string fault = m_scenario.Fault(endpoint);
    CHttpReply http;
    http.delayMs = m_scenario.DelayMs(endpoint);
    if (fault == "500") {
        http.status = 500;
        http.body = "scenario fault\n";
        return http;
    }
    if (fault == "empty") return http;
    std::string xml = reply.Xml();
    std::string body;
    if (aesKey) {
        body = GatewayCodec::SessionSeal(*aesKey, xml, fault == "badpadding");
    } else {
        // The long fault needs at least two blocks: blanks after the document fill the second.
        if (fault == "long" && xml.size() <= GatewayCodec::kPieceSize)
            xml.append(GatewayCodec::kPieceSize + 1 - xml.size(), ' ');
        body = GatewayCodec::PublicKeySeal(m_state.Key(), xml);
        if (fault == "long") body = body.substr(0, 512) + std::string(88, '\x5a');
        if (fault == "badpadding") body += std::string(256, '\xff');
    }
    http.body = GatewayCodec::Base64(body);
    return http;
}

// ---- public-key mode ----

CHalgateService::Reply CHalgateService::PublicKeyCall(bool futuresPath, const std::string& endpoint,
                                                      const Fields& fields, std::string& user) {
    if (endpoint == "doLogin") return DoLogin(futuresPath, fields, user);
    if (endpoint == "doConnect") return DoConnect(fields, user);
    if (endpoint == "checkVersion") return CheckVersion(fields);
    return GetSysCfg();
}

CHalgateService::Reply CHalgateService::DoLogin(bool futuresPath, const Fields& fields, std::string& user) {
    const CGatewayProfile* profile = m_state.Profiles().Find(Field(fields, "id"));
    const bool futuresCustomer = profile && profile->custType == "FT";
    if (!profile || (futuresPath && !futuresCustomer)) return Reply("999", "查無憑證用戶資訊");
    user = profile->loginId;
    if (futuresCustomer && !futuresPath) return Reply("997", "期貨客戶請由期貨憑證服務登入");
    switch (m_state.Passwords().Check(profile->loginId, Field(fields, "pwd"))) {
    case CPasswordStore::Result::Wrong:
        return Reply("1", "密碼錯誤");
    case CPasswordStore::Result::Locked:
        return Reply("1", "密碼連續錯誤次數過多, 帳號已鎖定");
    case CPasswordStore::Result::Accepted:
        break;
    }
    Session session{profile->loginId, NewAesKey()};
    if (session.aesKey.empty()) return Reply("1", "無法建立連線階段");
    AddSession(session);
    Reply reply("0", "登入成功");
    reply.Set("custType", profile->custType)
        .Set("birthday", profile->birthday)
        .Set("mobile", profile->mobiles)
        .Set("email", profile->emails)
        .Set("aeskey", session.aesKey);
    return reply;
}

CHalgateService::Reply CHalgateService::DoConnect(const Fields& fields, std::string& user) {
    const std::string id = Field(fields, "id");
    const CGatewayProfile* profile = m_state.Profiles().Find(id);
    const std::time_t now = std::time(nullptr);
    // Only for whoever holds a live session of that user: the deploy page joins the certificate
    // manager's login, which proves it with the id and the time sealed under its session key.
    const Session* proving = profile ? ProvesSession(*profile, id, Field(fields, "proof"), now) : nullptr;
    if (!proving) return Reply("1", "使用者尚未登入");
    user = profile->loginId;
    const std::string inUse = proving->aesKey;
    Session session{profile->loginId, NewAesKey()};
    if (session.aesKey.empty()) return Reply("1", "無法建立連線階段");
    AddSession(session, inUse);
    Reply reply("0", "連線成功");
    reply.Set("aeskey", session.aesKey);
    return reply;
}

// The manager saves a new certificate under the name the trading client's signing component
// looks for in a folder, and takes a password that its certificate box can hold (10 characters).
CHalgateService::Reply CHalgateService::GetSysCfg() const {
    Reply reply("0", "");
    reply.Set("default.pfxFilePath", "#userHome#\\Certs")
        .Set("default.pfxFileName", "Brelmont.pfx")
        .Set("cert.expType", "pfx")
        .Set("cert.readOrder", "pfx,ieCertStore")
        .Set("pfx.pwd.prompt", "憑證檔密碼長度 8 至 10 碼, 須含數字及大寫英文字母")
        .Set("pfx.pwd.minLen", "8")
        .Set("pfx.pwd.maxLen", "10")
        .Set("pfx.pwd.digit", "Y")
        .Set("pfx.pwd.UCAlph", "Y")
        .Set("pfx.pwd.LCAlph", "N")
        .Set("pfx.pwd.punctuation", "N")
        .Set("depCert.templateUrl", m_baseUrl + "/depCert/template")
        .Set("depCert.targetUrl", m_baseUrl)
        .Set("app.dlUrl", m_baseUrl + "/download/Vantor")
        .Set("uploadMobile", m_baseUrl + "/mobile/upload");
    return reply;
}

CHalgateService::Reply CHalgateService::CheckVersion(const Fields& fields) const {
    if (Field(fields, "version") != kClientVersion || m_scenario.RefuseVersion())
        return Reply("1", "用戶端版本過舊, 請更新");
    Reply reply("0", "");
    reply.Set("downloadLink", m_baseUrl + "/download/Vantor")
        .Set("usageLink", m_baseUrl + "/help/usage.html");
    return reply;
}

const CHalgateService::Session* CHalgateService::ProvesSession(const CGatewayProfile& profile,
                                                              const std::string& id, const std::string& proof,
                                                              std::time_t now) {
    DropIdleSessions(now);
    if (proof.empty()) return nullptr;
    for (Session& session : m_sessions) {
        // A wrong key may still leave valid padding: only the right text counts.
        std::string plain;
        if (session.loginId != profile.loginId || !GatewayCodec::SessionOpen(session.aesKey, proof, plain))
            continue;
        const size_t bar = plain.rfind('|');
        if (bar == std::string::npos || plain.compare(0, bar, id) != 0) continue;
        bool number = false;
        const qlonglong sealedAt = QString::fromStdString(plain.substr(bar + 1)).toLongLong(&number);
        if (!number || sealedAt < now - kProofAge || sealedAt > now + kProofLead) continue;
        // One proof a second per session: the certificate manager seals a new one for each
        // doConnect, so the same one again is a copy.
        std::erase_if(session.proofsTaken, [now](std::time_t at) { return at < now - kProofAge; });
        if (!session.proofsTaken.insert(std::time_t(sealedAt)).second) return nullptr;
        MarkUsed(session, now);
        return &session;
    }
    return nullptr;
}

void CHalgateService::DropIdleSessions(std::time_t now) {
    std::erase_if(m_sessions, [now](const Session& s) { return now - s.lastUsed > kSessionIdle; });
}

void CHalgateService::MarkUsed(Session& session, std::time_t now) {
    session.lastUsed = now;
    session.lastUse = ++m_uses;
}

void CHalgateService::AddSession(Session session, const std::string& inUse) {
    const auto mayEnd = [&](const Session& s) { return s.loginId == session.loginId && s.aesKey != inUse; };
    size_t held = size_t(std::count_if(m_sessions.begin(), m_sessions.end(),
                                       [&](const Session& s) { return s.loginId == session.loginId; }));
    for (; held >= kSessionsPerUser; --held) {
        auto oldest = m_sessions.end();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
            if (mayEnd(*it) && (oldest == m_sessions.end() || it->lastUse < oldest->lastUse)) oldest = it;
        if (oldest == m_sessions.end()) break;
        m_sessions.erase(oldest);
    }
    MarkUsed(session, std::time(nullptr));
    m_sessions.push_back(std::move(session));
}

// ---- session mode ----

CHalgateService::Session* CHalgateService::FindSession(const std::string& endpoint, const Fields& sealed,
                                                       Fields& fields) {
    DropIdleSessions(std::time(nullptr));
    for (auto it = m_sessions.rbegin(); it != m_sessions.rend(); ++it) {
        const CGatewayProfile* profile = m_state.Profiles().Find(it->loginId);
        Fields opened;
        bool ok = profile != nullptr;
        for (const auto& [name, value] : sealed)
            ok = ok && (value.empty() || GatewayCodec::SessionOpen(it->aesKey, value, opened[name]));
        if (ok && Identifies(endpoint, *profile, opened)) {
            fields = std::move(opened);
            return &*it;
        }
    }
    return nullptr;
}

bool CHalgateService::Identifies(const std::string& endpoint, const CGatewayProfile& profile,
                                 const Fields& fields) {
    if (endpoint == "doLogout" || endpoint == "iAmAlive" || endpoint == "getRegSet")
        return Field(fields, "version") == kClientVersion;
    if (endpoint == "getCn" || endpoint == "applyCert") return profile.IsNamed(Field(fields, "userId"));
    if (endpoint == "sendOtp" || endpoint == "validateOtp") return profile.IsNamed(Field(fields, "userid"));
    if (endpoint == "renewCert") {
        const std::string serial = Field(fields, "hexSerial");
        return !serial.empty() && m_state.Records().BySerial(profile.loginId, serial) != nullptr;
    }
    if (endpoint == "activeCert") {
        bool number = false;
        const int certId = QString::fromStdString(Field(fields, "certApplyId")).toInt(&number);
        const CCertRecord* record = number ? m_state.Records().ById(certId) : nullptr;
        return record && record->loginId == profile.loginId;
    }
    return !profile.cn.empty() && Field(fields, "cn") == profile.cn;
}

CHalgateService::Reply CHalgateService::SessionCall(const std::string& endpoint,
                                                    const CGatewayProfile& profile, const Fields& fields,
                                                    Session& session) {
    if (endpoint == "doLogout") {
        const std::string key = session.aesKey;
        std::erase_if(m_sessions, [&key](const Session& s) { return s.aesKey == key; });
        return Reply("0", "登出成功");
    }
    if (endpoint == "iAmAlive") return Reply("0", "");
    if (endpoint == "getCn") return Reply("0", "").Set("cn", profile.cn);
    if (endpoint == "getFnStatus") return GetFnStatus(profile);
    if (endpoint == "qryCert") return QueryCert(profile, false);
    if (endpoint == "qryLastActiveCert") return QueryCert(profile, true);
    if (endpoint == "applyCert") return ApplyCert(profile, fields);
    if (endpoint == "renewCert") return RenewCert(profile, fields);
    if (endpoint == "dlCert") return DownloadCert(profile);
    if (endpoint == "revokeCert") return RevokeCert(profile);
    if (endpoint == "activeCert") return ActiveCert(profile, fields);
    if (endpoint == "getRegSet") return GetRegSet();
    if (endpoint == "sendOtp") return SendOtp(profile, fields);
    return ValidateOtp(profile, fields);
}

CHalgateService::Reply CHalgateService::GetFnStatus(const CGatewayProfile& profile) {
    CCertRecords& records = m_state.Records();
    const std::time_t now = std::time(nullptr);
    const std::string status =
        m_scenario.FnStatus().empty() ? records.FnStatus(profile.loginId, now) : m_scenario.FnStatus();
    Reply reply("0", "");
    reply.Set("fnStatus", status)
        .Set("certCount", std::to_string(records.Count(profile.loginId)))
        .Set("effectCertCount", std::to_string(records.EffectiveCount(profile.loginId, now)));
    return reply;
}

CHalgateService::Reply CHalgateService::QueryCert(const CGatewayProfile& profile, bool activeOnly) {
    const std::time_t now = std::time(nullptr);
    const CCertRecord* record =
        m_state.Records().Newest(profile.loginId, activeOnly ? CCertRecords::kActive : "", now);
    if (!record) return Reply("1", activeOnly ? "查無有效憑證" : "查無憑證資料");
    const std::string state = CCertRecords::StateAt(*record, now);
    Reply reply("0", "");
    reply.Set("certUserId", profile.personId)
        .Set("cn", profile.cn)
        .Set("serial", record->serial)
        .Set("issuer", m_state.Ca().IssuerText())
        .Set("notBefore", CTestCa::LocalTimeText(record->notBefore))
        .Set("notAfter", CTestCa::LocalTimeText(record->notAfter))
        .Set("state", state)
        .Set("stateMessage", StateMessage(state));
    return reply;
}

bool CHalgateService::OtpSatisfied(const std::string& loginId) const {
    if (!m_scenario.OtpRequired()) return true;
    const auto found = m_otps.find(loginId);
    return found != m_otps.end() && found->second.validatedUntil >= std::time(nullptr);
}

CHalgateService::Reply CHalgateService::ApplyCert(const CGatewayProfile& profile, const Fields& fields) {
    CCertRecords& records = m_state.Records();
    const std::time_t now = std::time(nullptr);
    if (records.Newest(profile.loginId, CCertRecords::kActive, now))
        return Reply("1", "憑證用戶已有有效憑證");
    const std::string csr = Field(fields, "csr");
    if (csr.empty()) {
        // A re-issue for the key of the certificate that was issued and never activated.
        const CCertRecord* pending = records.PendingApply(profile.loginId, now);
        if (!pending) return Reply("1", "無待重新簽發的憑證");
        CKeyHandle key = CertChecks::CertKey(pending->der);
        return key ? Issue(profile, key.get(), 0) : Reply("1", "無法取得待簽發憑證的金鑰");
    }
    if (!OtpSatisfied(profile.loginId)) return Reply("1", "尚未完成 OTP 驗證");
    std::string why;
    CKeyHandle key = CertChecks::RequestKey(csr, profile.cn, why);
    if (!key) return Reply("1", why);
    m_otps.erase(profile.loginId);
    return Issue(profile, key.get(), 0);
}

CHalgateService::Reply CHalgateService::RenewCert(const CGatewayProfile& profile, const Fields& fields) {
    CCertRecords& records = m_state.Records();
    const std::time_t now = std::time(nullptr);
    CCertRecord* old = records.BySerial(profile.loginId, Field(fields, "hexSerial"));
    if (!old || CCertRecords::StateAt(*old, now) != CCertRecords::kActive)
        return Reply("1", "查無有效的舊憑證");
    const int oldId = old->certId;
    const std::string csr = Field(fields, "csr");
    if (csr.empty()) {
        const CCertRecord* pending = records.PendingRenewal(profile.loginId, now);
        if (!pending || pending->replaces != oldId) return Reply("1", "無待重新簽發的憑證");
        CKeyHandle key = CertChecks::CertKey(pending->der);
        return key ? Issue(profile, key.get(), oldId) : Reply("1", "無法取得待簽發憑證的金鑰");
    }
    if (old->notAfter - now > CCertRecords::kRenewalWindow) return Reply("1", "憑證尚未進入可更新期間");
    if (!OtpSatisfied(profile.loginId)) return Reply("1", "尚未完成 OTP 驗證");
    if (!CertChecks::SignedBy(Field(fields, "sign"), csr, old->der)) return Reply("1", "舊憑證簽章驗證失敗");
    std::string why;
    CKeyHandle key = CertChecks::RequestKey(csr, profile.cn, why);
    if (!key) return Reply("1", why);
    m_otps.erase(profile.loginId);
    return Issue(profile, key.get(), oldId);
}

CHalgateService::Reply CHalgateService::Issue(const CGatewayProfile& profile, EVP_PKEY* key, int replaces) {
    CCertRecords& records = m_state.Records();
    const std::time_t now = std::time(nullptr);
    CTestCa::Issued issued;
    if (!m_state.Ca().Issue(key, profile.cn, profile.custType, m_scenario.CertDays(), issued))
        return Reply("1", "憑證簽發失敗");
    // The certificate issued before and never activated gives way to this one.
    if (CCertRecord* pending = replaces ? records.PendingRenewal(profile.loginId, now)
                                        : records.PendingApply(profile.loginId, now))
        pending->state = CCertRecords::kReplaced;
    CCertRecord record;
    record.loginId = profile.loginId;
    record.serial = issued.serial;
    record.notBefore = issued.notBefore;
    record.notAfter = issued.notAfter;
    record.state = CCertRecords::kIssued;
    record.der = issued.der;
    record.replaces = replaces;
    const CCertRecord& added = records.Add(record);
    if (!records.Save()) return Reply("1", "無法記錄簽發的憑證");
    return CertificateReply(added, replaces ? "憑證更新成功" : "憑證申請成功");
}

CHalgateService::Reply CHalgateService::CertificateReply(const CCertRecord& record,
                                                         const std::string& message) const {
    const std::string chain = m_state.Ca().Chain(record.der);
    if (chain.empty()) return Reply("1", "無法組成憑證串鏈");
    const CGatewayProfile* profile = m_state.Profiles().Find(record.loginId);
    Reply reply("0", message);
    reply.Set("cert", GatewayCodec::Base64(chain))
        .SetGroup("certInfo", {{"certId", std::to_string(record.certId)},
                               {"cn", profile ? profile->cn : ""},
                               {"serial", record.serial},
                               {"notBefore", CTestCa::LocalTimeText(record.notBefore)},
                               {"notAfter", CTestCa::LocalTimeText(record.notAfter)}});
    return reply;
}

CHalgateService::Reply CHalgateService::DownloadCert(const CGatewayProfile& profile) {
    CCertRecords& records = m_state.Records();
    const std::time_t now = std::time(nullptr);
    const CCertRecord* record = records.Newest(profile.loginId, CCertRecords::kActive, now);
    if (!record) record = records.PendingApply(profile.loginId, now);
    if (!record) record = records.PendingRenewal(profile.loginId, now);
    return record ? CertificateReply(*record, "憑證下載成功") : Reply("1", "查無可下載的憑證");
}

CHalgateService::Reply CHalgateService::RevokeCert(const CGatewayProfile& profile) {
    CCertRecords& records = m_state.Records();
    CCertRecord* active = records.Newest(profile.loginId, CCertRecords::kActive, std::time(nullptr));
    if (!active) return Reply("1", "查無有效憑證");
    active->state = CCertRecords::kRevoked;
    active->revokedAt = std::time(nullptr);
    if (!records.Save()) return Reply("1", "無法記錄憑證廢止");
    return m_state.PublishRevocations() ? Reply("0", "憑證已廢止") : Reply("1", "無法發布憑證廢止清冊");
}

CHalgateService::Reply CHalgateService::ActiveCert(const CGatewayProfile& profile, const Fields& fields) {
    CCertRecords& records = m_state.Records();
    const std::time_t now = std::time(nullptr);
    CCertRecord* record = records.ById(QString::fromStdString(Field(fields, "certApplyId")).toInt());
    const std::string state = record ? CCertRecords::StateAt(*record, now) : "";
    if (!record || record->loginId != profile.loginId ||
        (state != CCertRecords::kIssued && state != CCertRecords::kActive))
        return Reply("1", "查無待啟用的憑證");
    record->certPath = Field(fields, "certPath");
    if (state == CCertRecords::kIssued) {
        record->state = CCertRecords::kActive;
        if (CCertRecord* old = record->replaces ? records.ById(record->replaces) : nullptr)
            if (old->state == CCertRecords::kActive) old->state = CCertRecords::kReplaced;
    }
    return records.Save() ? Reply("0", "憑證已啟用") : Reply("1", "無法記錄憑證啟用");
}

CHalgateService::Reply CHalgateService::GetRegSet() const {
    Reply reply("0", "");
    reply
        .SetGroup("regSet", {{"regPath", "Software\\Nortika\\Vantor\\Settings"},
                             {"regName", "IdleLogoutMinutes"},
                             {"regValue", "10"},
                             {"regValueType", "DW"}})
        .SetGroup("regSet", {{"regPath", "Software\\Nortika\\Vantor\\Settings"},
                             {"regName", "GatewayName"},
                             {"regValue", "Demo Broker 憑證服務"},
                             {"regValueType", "SZ"}});
    return reply;
}

CHalgateService::OtpUse& CHalgateService::RecentOtpUse(const std::string& loginId, std::time_t now) {
    OtpUse& use = m_otpUse[loginId];
    std::erase_if(use.sent, [now](std::time_t at) { return now - at >= 3600; });
    std::erase_if(use.missed, [now](std::time_t at) { return now - at >= 86400; });
    return use;
}

CHalgateService::Reply CHalgateService::SendOtp(const CGatewayProfile& profile, const Fields& fields) {
    const bool sms = Field(fields, "otpType") == "sms";
    const std::string target = sms ? Field(fields, "phoneNo") : Field(fields, "email");
    if (!ListHas(sms ? profile.mobiles : profile.emails, target))
        return Reply("1", "OTP 收取對象不是憑證用戶的聯絡方式");
    // A new code is no new set of guesses: the limits hold across codes.
    const std::time_t now = std::time(nullptr);
    OtpUse& use = RecentOtpUse(profile.loginId, now);
    if (use.sent.size() >= kOtpCodesPerHour || use.missed.size() >= kOtpMissesPerDay)
        return Reply("1", "請稍後再試");
    const std::string code = m_scenario.OtpCode().empty() ? NewOtpCode() : m_scenario.OtpCode();
    if (code.empty()) return Reply("1", "無法產生 OTP 驗證碼");
    m_otps[profile.loginId] = Otp{code, now + kOtpLifetime, 0, 0};
    // The demo's stand-in for the text message or the mail.
    if (!CRequestLog::Append(OtpLogFile(m_state.GatewayFolder()),
                             profile.loginId + " " + (sms ? "sms " : "email ") + target + " " + code))
        return Reply("1", "OTP 驗證碼發送失敗");
    use.sent.push_back(now);
    return Reply("0", "OTP 驗證碼已送出");
}

CHalgateService::Reply CHalgateService::ValidateOtp(const CGatewayProfile& profile, const Fields& fields) {
    const auto found = m_otps.find(profile.loginId);
    const std::time_t now = std::time(nullptr);
    OtpUse& use = RecentOtpUse(profile.loginId, now);
    if (use.missed.size() >= kOtpMissesPerDay) return Reply("1", "請稍後再試");
    if (found == m_otps.end() || found->second.expires < now || found->second.failures >= kOtpTries)
        return Reply("1", "OTP 驗證碼已失效, 請重新發送");
    Otp& otp = found->second;
    if (!SameCode(otp.code, Field(fields, "otpCode"))) {
        ++otp.failures;
        use.missed.push_back(now);
        return Reply("1", "OTP 驗證碼錯誤");
    }
    otp.validatedUntil = now + kOtpValidatedLifetime;
    otp.expires = otp.validatedUntil;
    otp.failures = kOtpTries; // used: the same code validates nothing again
    return Reply("0", "OTP 驗證成功");
}
