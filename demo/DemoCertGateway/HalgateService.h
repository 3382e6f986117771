#pragma once
// The certificate gateway's API: POST /Halgate_STK/api/<endpoint> and /Halgate_FT/api/<endpoint>
// (the futures customers' path). getSysCfg, checkVersion, doLogin and doConnect travel in
// public-key mode; every other endpoint in session mode. No session id travels: a request
// belongs to the newest session under whose key every field opens and whose user the request's
// identifying field names (the user's cn, person or login id, a certificate serial or id of
// theirs, or version "1.3"); without one the answer is 401. A session acts only for its own user
// and ends after 15 idle minutes; a user holds at most kSessionsPerUser, and a new one ends the one
// least recently used (never the one that proves it). doConnect opens a further session only for the holder of one:
// its field "proof" is "<id>|<seconds since 1970>" sealed under a live session key of that user,
// taken once: a proof seen on its way opens no second session.

#include "GatewayCodec.h"
#include "GatewayHttp.h"

#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

class CGatewayScenario;
class CGatewayState;
struct CGatewayProfile;
struct CCertRecord;

class CHalgateService {
public:
    static constexpr std::time_t kSessionIdle = 15 * 60;
    // Each session-mode request tries the keys of every session in turn.
    static constexpr size_t kSessionsPerUser = 16;
    static constexpr std::time_t kOtpLifetime = 300;
    // A validated one-time password stays good this long for the certificate request it allows.
    static constexpr std::time_t kOtpValidatedLifetime = 600;
    static constexpr int kOtpTries = 3;
    // Per user, whatever the codes: so many codes an hour and so many wrong guesses a day.
    static constexpr size_t kOtpCodesPerHour = 5;
    static constexpr size_t kOtpMissesPerDay = 10;
    // doConnect's proof of a session: its seal of the id and the time, no older than this and
    // no further ahead than kProofLead (clocks a little apart).
    static constexpr std::time_t kProofAge = 60;
    static constexpr std::time_t kProofLead = 5;

    CHalgateService(CGatewayState& state, CGatewayScenario& scenario, std::string baseUrl);

    CHttpReply Handle(bool futuresPath, const std::string& endpoint, const CHttpRequest& request);

    static std::string RequestLogFile(const std::string& folder) { return folder + "/requests.log"; }
    static std::string OtpLogFile(const std::string& folder) { return folder + "/otp.log"; }

private:
    using Fields = std::map<std::string, std::string>;
    using Reply = GatewayCodec::CReply;
    struct Session {
        std::string loginId, aesKey;
        std::time_t lastUsed = 0;
        // The service's count of uses when this session was last used: orders the uses of one second.
        uint64_t lastUse = 0;
        // The times of the proofs of this session taken, until they are too old to be taken.
        std::set<std::time_t> proofsTaken{};
    };
    struct Otp {
        std::string code;
        std::time_t expires = 0;
        int failures = 0;
        std::time_t validatedUntil = 0;
    };
    // When the user's recent codes and wrong guesses were (times within the limits' windows).
    struct OtpUse {
        std::vector<std::time_t> sent, missed;
    };

    Reply PublicKeyCall(bool futuresPath, const std::string& endpoint, const Fields& fields,
                        std::string& user);
    Reply DoLogin(bool futuresPath, const Fields& fields, std::string& user);
    Reply DoConnect(const Fields& fields, std::string& user);
    // Whether the proof ("<id>|<seconds since 1970>" under a session key) was sealed, from
    // kProofAge before now to kProofLead after, by a live session of the user whom the id names,
    // and was not taken before; a proof that passes is taken. The proving session, or null.
    const Session* ProvesSession(const CGatewayProfile& profile, const std::string& id, const std::string& proof,
                       std::time_t now);
    void DropIdleSessions(std::time_t now);
    // Adds a session, ending first the user's least recently used ones beyond kSessionsPerUser - 1
    // but never the one whose key is inUse.
    void AddSession(Session session, const std::string& inUse = {});
    void MarkUsed(Session& session, std::time_t now);
    Reply GetSysCfg() const;
    Reply CheckVersion(const Fields& fields) const;

    // The session the request belongs to, with its fields opened; null when none.
    Session* FindSession(const std::string& endpoint, const Fields& sealed, Fields& fields);
    bool Identifies(const std::string& endpoint, const CGatewayProfile& profile, const Fields& fields);
    Reply SessionCall(const std::string& endpoint, const CGatewayProfile& profile, const Fields& fields,
                      Session& session);
    Reply GetFnStatus(const CGatewayProfile& profile);
    Reply QueryCert(const CGatewayProfile& profile, bool activeOnly);
    Reply ApplyCert(const CGatewayProfile& profile, const Fields& fields);
    Reply RenewCert(const CGatewayProfile& profile, const Fields& fields);
    Reply DownloadCert(const CGatewayProfile& profile);
    Reply RevokeCert(const CGatewayProfile& profile);
    Reply ActiveCert(const CGatewayProfile& profile, const Fields& fields);
    Reply GetRegSet() const;
    Reply SendOtp(const CGatewayProfile& profile, const Fields& fields);
    Reply ValidateOtp(const CGatewayProfile& profile, const Fields& fields);

    // Issues a certificate for the key (the request's, or a pending certificate's for a
    // re-issue), records it as issued and answers with the chain and its information.
    Reply Issue(const CGatewayProfile& profile, EVP_PKEY* key, int replaces);
    Reply CertificateReply(const CCertRecord& record, const std::string& message) const;
    bool OtpSatisfied(const std::string& loginId) const;
    // The user's use of codes, without what has left the windows.
    OtpUse& RecentOtpUse(const std::string& loginId, std::time_t now);

    CHttpReply Seal(const std::string& endpoint, const Reply& reply, const std::string* aesKey) const;

    CGatewayState& m_state;
    CGatewayScenario& m_scenario;
    std::string m_baseUrl;
    std::vector<Session> m_sessions;   // oldest first
    uint64_t m_uses = 0;
    std::map<std::string, Otp> m_otps; // per login id
    std::map<std::string, OtpUse> m_otpUse; // per login id
};
