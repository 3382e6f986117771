#pragma once
// The order TRs of the client's order buttons (40001, 40002, 40005, 40006, 40013, 40014, and the
// overseas 40011, 40012, 40021, 40022): the body is read with the installed order definitions,
// each signature block is checked (issued by the demo CA to the account's owner, signing the TR,
// order key, user, the tag of this connection's session, line and the digest of the order's
// records), an order key is answered once per content, and the market's order rules take each
// line. A missing block where the user's certificate mode asks for one, a block that does not
// verify, or one signed in another session refuses the order before the market sees it, also
// when its key was answered before. Foreign-securities orders (40021, 40022) are not signed:
// their blocks are empty by the protocol.
//
// The answers are kept for the market's trading day and only the newest kAnswersKept of them: a
// retry whose answer was let go is answered by the market, which finds the order by its key in
// the day's record (orders.db) and does not place it again.

#include "OrderLayouts.h"
#include "../server/TrRegistry.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

class CConfirmCheck;
class CDemoMarket;

class COrderTrs {
public:
    static constexpr size_t kAnswersKept = 10000;

    // The definitions are read from the file at the first order (the installation may be laid
    // out after the broker starts).
    COrderTrs(CDemoMarket& market, const CConfirmCheck& check, std::string definitionsFile)
        : m_check(check), m_domestic(market, std::move(definitionsFile)) {}

    // Before Register: the overseas order TRs, read with their own definitions and placed in the
    // market of the overseas codes.
    void SetOverseas(CDemoMarket& market, std::string definitionsFile);

    // One handler for every order TR; the object must outlive the registry.
    void Register(CTrRegistry& registry);
    CTrReply Handle(const CMainSession& session, const CTrRequest& request);

private:
    struct SAnswered {
        std::string digest;
        CTrReply reply;
    };
    // A market with the order definitions of its TRs.
    struct SDesk {
        SDesk(CDemoMarket& m, std::string file) : market(&m), definitionsFile(std::move(file)) {}
        CDemoMarket* market;
        std::string definitionsFile;
        COrderLayouts layouts;
        bool loaded = false;
    };
    // Why a record's block does not pass (UTF-8, empty when it passes), and who signed it.
    struct SBlockCheck {
        std::string why;
        std::string signer; // the certificate's common name and serial; empty for an empty block
        bool revoked = false; // refused for the signer's revoked certificate alone
    };
    SBlockCheck CheckBlock(const CMainSession& session, const std::string& tr, const std::string& key,
                           const std::string& digest, const SOrderRecord& record) const;
    CTrReply Place(const CMainSession& session, const std::string& tr, const std::string& key,
                   const SOrderBody& body, SDesk& desk);
    void Remember(const std::pair<std::string, std::string>& userKey, SAnswered answer);

    const CConfirmCheck& m_check;
    std::mutex m_mutex; // the definitions and the answers
    SDesk m_domestic;
    std::unique_ptr<SDesk> m_overseas;
    // The answers of the day by user and order key, and their keys oldest first.
    std::map<std::pair<std::string, std::string>, SAnswered> m_answered;
    std::deque<std::pair<std::string, std::string>> m_answerOrder;
};
