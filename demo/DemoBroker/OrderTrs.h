#pragma once
// The order TRs of the client's order buttons (40001, 40002, 40005, 40006, 40013, 40014, and the
// overseas 40011, 40012, 40021, 40022): the body is read with the installed order definitions,
// each signature block is checked (issued by the demo CA to the account's owner, signing the TR,
// order key, user, line and the digest of the order's records), an order key is answered once
// per content, and the market's order rules take each line. A missing block where the user's
// certificate mode asks for one, or a block that does not verify, refuses the order before the
// market sees it. Foreign-securities orders (40021, 40022) are not signed: their blocks are
// empty by the protocol.

#include "OrderLayouts.h"
#include "TrRegistry.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

class CConfirmCheck;
class CDemoMarket;

class COrderTrs {
public:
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
    // Empty when the record's block passes; else why not.
    std::string CheckBlock(const CMainSession& session, const std::string& tr, const std::string& key,
                           const std::string& digest, const SOrderRecord& record) const;
    CTrReply Place(const CMainSession& session, const std::string& tr, const std::string& key,
                   const SOrderBody& body, SDesk& desk);

    const CConfirmCheck& m_check;
    std::mutex m_mutex; // the definitions and the answers
    SDesk m_domestic;
    std::unique_ptr<SDesk> m_overseas;
    // The answers of the day by user and order key.
    std::map<std::pair<std::string, std::string>, SAnswered> m_answered;
};
