#include "../state/BrokerState.h"
#include "BrokerTrs.h"
#include "../state/BusUsers.h"
#include "DemoBroker/DemoUsers.h"
#include "TextFields.h"
#include "../server/RefusalLog.h"
#include "../server/TrRegistry.h"
#include "versign/SessionTag.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <openssl/crypto.h>

namespace {

// The TRs the client sends as JSON requests on the message bus.
constexpr const char* kJsonTrList =
    "11022 122102 122104 131020 133083 410100 410200 420102 420503 500204 510206 880500";

bool Digits(const std::string& text, size_t at, size_t width) {
    return text.size() >= at + width &&
           std::all_of(text.begin() + long(at), text.begin() + long(at + width), [](char c) { return c >= '0' && c <= '9'; });
}

// A certificate confirmation: "0000", the escaped signature with its four-digit length, "0000",
// "0010" and the user id (10 bytes), then a NUL. The signature must be the user's, under the
// demo CA, by a certificate that is not revoked, over "Hello World!|" and the tag of this
// session: one made in another session, seen on its way, proves nothing here.
CTrReply ConfirmText(const CBrokerState& state, const CMainSession& session, const std::string& body) {
    if (!Digits(body, 4, 4) || body.compare(0, 4, "0000") != 0)
        return CTrReply::Error(BROKER_BAD_REQUEST, "bad confirmation");
    const size_t length = size_t(std::atoi(body.substr(4, 4).c_str()));
    const size_t tail = 8 + length;
    if (length == 0 || body.size() != tail + 18 + 1 || body.compare(tail, 8, "00000010") != 0 || body.back() != '\0')
        return CTrReply::Error(BROKER_BAD_REQUEST, "bad confirmation");
    if (TrimmedField(body, tail + 8, 10) != session.userId)
        return CTrReply::Error(BROKER_OTHER_USER, "not the logged-in user");
    const CDemoUser* user = CDemoUsers::Find(session.userId);
    std::string content;
    using Result = CConfirmCheck::Result;
    const Result result =
        user ? state.Confirmations().VerifyContent(body.substr(8, length), user->secondId, content)
             : Result::NotVerified;
    if (result != Result::Verified)
        return CTrReply::Error(BROKER_BAD_SIGNATURE, result == Result::NotVerified
                                                         ? "the signature is not the user's"
                                                         : CConfirmCheck::Why(result));
    if (content != "Hello World!|" + CSessionTag::Of(session.sessionKey)) {
        std::fprintf(stderr, "main: certificate confirmation of %s refused: not signed for this session\n",
                     session.userId.c_str());
        return CTrReply::Error(BROKER_BAD_SIGNATURE, "not signed for this session");
    }
    return CTrReply{};
}

CTrReply PublicKey(CBrokerState& state) {
    char length[8];
    std::snprintf(length, sizeof(length), "%03d", int(state.ServerPublicKey().size()));
    return {BROKER_OK, length + state.ServerPublicKey()};
}

CTrReply SessionKey(CBrokerState& state, CMainSession& session, const CTrRequest& request) {
    const std::string& body = request.body;
    int length = body.size() >= 3 ? std::atoi(body.substr(0, 3).c_str()) : -1;
    if (length <= 0 || body.size() != size_t(3 + length))
        return CTrReply::Error(BROKER_BAD_REQUEST, "bad session key block");
    IZelCrypto* crypto = state.Crypto();
    uint8_t* key = nullptr;
    int keyLength = 0;
    const std::string& privateKey = state.ServerPrivateKey();
    if (!crypto->DecryptKey(reinterpret_cast<const uint8_t*>(body.data() + 3), length,
                            reinterpret_cast<const uint8_t*>(privateKey.data()), int(privateKey.size()), &key,
                            &keyLength) ||
        keyLength != IZelCrypto::kSessionKeySize) {
        crypto->FreeBuffer(key);
        return CTrReply::Error(BROKER_NO_SESSION_KEY, "the session key does not open");
    }
    session.sessionKey.assign(reinterpret_cast<char*>(key), size_t(keyLength));
    crypto->FreeBuffer(key);
    // A new key starts a new session: whoever was logged in must log in again.
    session.userId.clear();
    return {};
}

// The end of a login, on the event thread once the password is hashed: the lock counter, the
// bound on the user's sessions and the reply.
CTrReply Settle(CBrokerState& state, CMainSession& session, const std::string& userId, bool match) {
    const CPasswordStore::Result result = state.Passwords().Count(userId, match);
    const CDemoUser* user = CDemoUsers::Find(userId);
    if (result == CPasswordStore::Result::Locked) {
        CRefusalLog::Shared().Write("main: login refused: locked", "main: login of " + userId + " refused: locked");
        return CTrReply::Error(BROKER_LOCKED, "locked after too many wrong passwords");
    }
    if (result != CPasswordStore::Result::Accepted || !user) {
        CRefusalLog::Shared().Write("main: login refused: wrong user id or password");
        return CTrReply::Error(BROKER_BAD_LOGIN, "wrong user id or password");
    }
    if (session.roomFor && !session.roomFor(user->id)) {
        CRefusalLog::Shared().Write("main: login refused: too many sessions",
                                    "main: login of " + user->id + " refused: too many sessions");
        return CTrReply::Error(BROKER_TOO_MANY_SESSIONS, "too many sessions of this user");
    }
    session.userId = user->id;
    session.loginKind = user->loginKind;
    std::fprintf(stderr, "main: %s logged in\n", user->id.c_str());
    return {BROKER_OK,
            MakeLoginReply(*user, session.mainPort, state.BusPort(), state.BusUsers().PasswordOf(user->id))};
}

CTrReply Login(CBrokerState& state, const CTrRequest& request) {
    // The password travels only inside the sealed body.
    if (!request.encrypted) return CTrReply::Error(BROKER_NO_SESSION_KEY, "the login must come encrypted");
    if (request.body.size() < 30) return CTrReply::Error(BROKER_BAD_REQUEST, "short login body");
    std::string userId = TrimmedField(request.body, 0, 10);
    std::string password = request.body.substr(10, 20);
    password.erase(password.find_last_not_of(' ') + 1);
    // The hash takes tens of milliseconds: it must not hold up every other client.
    return CTrReply::After([&state, userId = std::move(userId), password = std::move(password)]() mutable {
        const bool match = state.Passwords().Verifies(userId, password);
        OPENSSL_cleanse(password.data(), password.size());
        return [&state, userId, match](CMainSession& session) { return Settle(state, session, userId, match); };
    });
}

} // namespace

std::string MakeLoginReply(const CDemoUser& user, uint16_t mainPort, uint16_t busPort,
                           const std::string& busPassword) {
    std::string reply;
    reply += PadField(user.id, 10);
    reply += PadField(user.secondId, 10);
    reply += PadField(user.name, 40);
    reply += "1";                             // 60 first flag byte
    reply += PadField(user.rights, 3);        // 61-63 rights digits
    reply += "N";                             // 64 password change not asked
    reply += " ";                             // 65
    reply += PadField(user.caMode, 1);        // 66 certificate mode
    reply += "001";                           // 67 code J
    reply += "001";                           // 70 code K
    reply += user.loginKind == 2 ? "Y" : "N"; // 73 kind flag
    reply += "N0YY";                          // 74-77 notice, logout notice, warrant, market-order consent
    if (busPort) {
        reply += "1"; // 78 bus on
        reply += PadField("nats://127.0.0.1:" + std::to_string(busPort), 63);
        reply += PadField("demo", 16);
        reply += PadField(user.id, 16);
        reply += PadField(busPassword, 16);
        reply += "5000"; // connect time-out, ms
    } else {
        reply += "0"; // 78 bus off
    }
    reply += std::string(218 - reply.size(), ' ');
    reply += PadField("S1/127.0.0.1:" + std::to_string(mainPort) + "/" + user.id, 32);
    reply += PadField(busPort ? CBusUsers::CacheName() : "", 32); // 250 cache name
    reply += "0";                                     // 282 compression level
    reply += PadField(kJsonTrList, 100);
    return reply;
}

void RegisterSessionTrs(CTrRegistry& registry, CBrokerState& state) {
    using Access = CTrRegistry::Access;
    registry.Add(10, Access::Anyone, [&state](CMainSession&, const CTrRequest&) { return PublicKey(state); });
    registry.Add(11, Access::Anyone, [&state](CMainSession& session, const CTrRequest& request) {
        return SessionKey(state, session, request);
    });
    for (uint32_t tr : {20000u, 20003u})
        registry.Add(tr, Access::Anyone,
                     [&state](CMainSession&, const CTrRequest& request) { return Login(state, request); });
    registry.Add(20001, Access::LoggedIn, [](CMainSession& session, const CTrRequest&) {
        std::fprintf(stderr, "main: %s logged out\n", session.userId.c_str());
        session.userId.clear();
        return CTrReply{};
    });
    registry.Add(2, Access::Anyone, [](CMainSession&, const CTrRequest&) { return CTrReply{}; });
    // Real-time registrations the bus did not take: the demo's quotes come over the bus only.
    registry.Add(50000, Access::LoggedIn, [](CMainSession&, const CTrRequest&) { return CTrReply{}; });
    // The certificate confirmation: the communications process writes the user id into the first
    // ten bytes of 100039; 100040 carries the signed confirmation text.
    registry.Add(100039, Access::LoggedIn, [](CMainSession& session, const CTrRequest& request) {
        std::string userId = request.body.substr(0, 10);
        userId.erase(std::min(userId.find('\0'), userId.find(' ')));
        if (userId != session.userId) return CTrReply::Error(BROKER_OTHER_USER, "not the logged-in user");
        return CTrReply{};
    });
    registry.Add(100040, Access::LoggedIn, [&state](CMainSession& session, const CTrRequest& request) {
        return ConfirmText(state, session, request.body);
    });
}
