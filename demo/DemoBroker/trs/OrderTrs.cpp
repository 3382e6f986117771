#include "OrderTrs.h"

#include "ConfirmCheck.h"
#include "DemoBroker/DemoUsers.h"
#include "TextFields.h"
#include "WireLongs.h"
#include "ZelCommon/UtilLib.h"
#include "market/DemoMarket.h"
#include "versign/SessionTag.h"

#include <QDateTime>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t kOrderKeyLength = 32;
constexpr int kStaff = 2;

std::string Trimmed(const std::string& text) {
    return TrimmedField(text, 0, text.size());
}

bool IsOrderKey(const std::string& key) {
    if (key.size() != kOrderKeyLength) return false;
    for (char c : key)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The account field: market letter, broker id (7) and account number (7); the market's
// accounts are broker id and number joined.
std::string TradingAccount(const std::string& field) {
    return TrimmedField(field, 1, 7) + TrimmedField(field, 8, 7);
}

bool FuturesTr(const std::string& tr) {
    return tr == "40005" || tr == "40006" || tr == "40011" || tr == "40012";
}

bool OverseasTr(const std::string& tr) {
    return tr == "40011" || tr == "40012" || tr == "40021" || tr == "40022";
}

// Foreign-securities orders carry no signature by the protocol.
bool UnsignedTr(const std::string& tr) {
    return tr == "40021" || tr == "40022";
}

// A price field: the digits of "%010.4f" (domestic stocks) or of "%013.6f" or "%014.6f"
// (futures, options, overseas codes) without the point. The market's prices are whole cents: a
// price between cents is off every ladder, which the market's own check reports.
bool ReadPrice(const std::string& field, bool sixDecimals, double& price) {
    const std::string digits = Trimmed(field);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const long long units = std::atoll(digits.c_str());
    const long long perCent = sixDecimals ? 10000 : 100;
    price = units % perCent == 0 ? double(units / perCent) / 100 : double(units) / (perCent * 100);
    return true;
}

// A reply record of the layout: numbers as 4-byte integers, texts blank-padded to their width.
void PutItem(std::string& out, const ZelItem& item, const std::string& value) {
    if (item.m_nType == 1 || item.m_nType == 2)
        PutLong(out, std::atoll(value.c_str()));
    else
        out += PadField(value, static_cast<size_t>(std::max(item.m_nLen, 0)));
}

struct SLineResult {
    qint64 number = 0;
    uint32_t error = BROKER_OK; // a market refusal, or a line the server cannot read
};

std::string ErrorText(uint32_t error) {
    return "order refused (" + std::to_string(error) + ")";
}

// The text a record's block signs, under a session's tag.
std::string SignedText(const std::string& tr, const std::string& key, const std::string& user,
                       const std::string& sessionTag, const std::string& line, const std::string& digest) {
    return "ZORD2|" + tr + "|" + key + "|" + user + "|" + sessionTag + "|" + line + "|" + digest;
}

// The session tag a signed text names (its fifth field); empty when it has none.
std::string SessionTagOf(const std::string& text) {
    size_t at = 0;
    for (int field = 0; field < 4; ++field) {
        at = text.find('|', at);
        if (at == std::string::npos) return {};
        ++at;
    }
    const size_t end = text.find('|', at);
    return end == std::string::npos ? std::string() : text.substr(at, end - at);
}

} // namespace

void COrderTrs::SetOverseas(CDemoMarket& market, std::string definitionsFile) {
    m_overseas = std::make_unique<SDesk>(market, std::move(definitionsFile));
}

void COrderTrs::Register(CTrRegistry& registry) {
    std::vector<uint32_t> trs = {40001u, 40002u, 40005u, 40006u, 40013u, 40014u};
    if (m_overseas) trs.insert(trs.end(), {40011u, 40012u, 40021u, 40022u});
    for (uint32_t tr : trs)
        registry.Add(tr, CTrRegistry::Access::LoggedIn,
                     [this](CMainSession& session, const CTrRequest& request) { return Handle(session, request); });
}

CTrReply COrderTrs::Handle(const CMainSession& session, const CTrRequest& request) {
    const std::string tr = std::to_string(request.header.trNumber);
    SOrderBody body;
    std::string error;
    const std::lock_guard<std::mutex> lock(m_mutex);
    SDesk& desk = OverseasTr(tr) && m_overseas ? *m_overseas : m_domestic;
    if (!desk.loaded && !(desk.loaded = desk.layouts.Load(desk.definitionsFile, error)))
        return CTrReply::Error(BROKER_BAD_REQUEST, error);
    // Staff orders carry no signature blocks.
    if (!desk.layouts.Parse(tr, request.body, session.loginKind != kStaff, body, error) || body.records.empty())
        return CTrReply::Error(BROKER_BAD_REQUEST, error.empty() ? "empty order" : error);
    const SOrderRecord& head = body.records.front();
    const std::string key = Trimmed(head.Field("ORDKEY_AUTO"));
    if (!IsOrderKey(key)) return CTrReply::Error(BROKER_BAD_REQUEST, "order without its key");
    if (Trimmed(head.Field("USERID_AUTO")) != session.userId)
        return CTrReply::Error(BROKER_OTHER_USER, "not the logged-in user");

    // Without the CA's current revocation list no signature counts.
    const bool signedOrder =
        std::any_of(body.records.begin(), body.records.end(),
                    [](const SOrderRecord& record) { return record.hasBlock && !record.block.Empty(); });
    if (signedOrder && !m_check.HasCurrentList())
        return CTrReply::Error(BROKER_NO_REVOCATION_LIST,
                               CConfirmCheck::Why(CConfirmCheck::Result::NoCurrentList));
    std::vector<std::string> signers;
    for (const SOrderRecord& record : body.records) {
        if (!record.hasBlock) continue;
        if (CDemoUsers::OwnerOf(session.userId, TradingAccount(record.Field("ACCOUNT_IN"))).empty())
            return CTrReply::Error(static_cast<uint32_t>(EOrderError::AccountNotUsers), "not the user's account");
        const SBlockCheck check = CheckBlock(session, tr, key, body.digest, record);
        if (!check.why.empty()) {
            std::fprintf(stderr, "main: order of %s refused: %s\n", session.userId.c_str(),
                         check.why.c_str());
            // A revoked certificate has a code of its own: the user's remedy is a new certificate.
            return CTrReply::Error(check.revoked ? BROKER_ORDER_REVOKED : BROKER_ORDER_SIGNATURE,
                                   CUtilLib::UTF8toANSI(check.why));
        }
        if (!check.signer.empty() && std::find(signers.begin(), signers.end(), check.signer) == signers.end())
            signers.push_back(check.signer);
    }
    // A key already answered: the same content is a retry, answered as the first time. Only
    // after the blocks passed: a body of another session is refused, not answered again.
    const std::pair<std::string, std::string> userKey{session.userId, key};
    CTrReply reply;
    const auto answered = m_answered.find(userKey);
    if (answered != m_answered.end()) {
        if (answered->second.digest != body.digest)
            return CTrReply::Error(BROKER_ORDER_KEY_REUSED, "order key used for another order");
        reply = answered->second.reply;
    } else {
        reply = Place(session, tr, key, body, desk);
        Remember(userKey, {body.digest, reply});
    }
    for (const std::string& signer : signers)
        std::fprintf(stderr, "main: order %s of %s signed by %s, answered %u\n", key.c_str(),
                     session.userId.c_str(), signer.c_str(), reply.errorCode);
    return reply;
}

void COrderTrs::Remember(const std::pair<std::string, std::string>& userKey, SAnswered answer) {
    m_answered[userKey] = std::move(answer);
    m_answerOrder.push_back(userKey);
    if (m_answerOrder.size() > kAnswersKept) {
        m_answered.erase(m_answerOrder.front());
        m_answerOrder.pop_front();
    }
}

COrderTrs::SBlockCheck COrderTrs::CheckBlock(const CMainSession& session, const std::string& tr,
                                             const std::string& key, const std::string& digest,
                                             const SOrderRecord& record) const {
    const std::string owner = CDemoUsers::OwnerOf(session.userId, TradingAccount(record.Field("ACCOUNT_IN")));
    const SSignatureBlock& block = record.block;
    SBlockCheck check;
    const auto refused = [&check](const char* why) {
        check.why = why;
        return check;
    };
    const auto unverified = [&](CConfirmCheck::Result result) {
        check.revoked = result == CConfirmCheck::Result::Revoked;
        return refused(CConfirmCheck::Why(result));
    };
    if (block.Empty())
        return CDemoUsers::SignatureDue(session.userId, owner) && !UnsignedTr(tr)
                   ? refused("no signature where one is due")
                   : check;
    const std::string sessionTag = CSessionTag::Of(session.sessionKey);
    const std::string text = SignedText(tr, key, session.userId, sessionTag, record.line, digest);
    // This very order signed under another session's tag: a body captured then and sent again.
    const auto signedElsewhere = [&](const std::string& signedText) {
        const std::string tag = SessionTagOf(signedText);
        return tag != sessionTag &&
               signedText == SignedText(tr, key, session.userId, tag, record.line, digest);
    };
    constexpr const char* kStale = "過期的委託簽章";
    if (block.Pkcs1()) {
        const std::string& signedText = block.fields[0];
        if (block.fields[4] != owner || (signedText != text && !signedElsewhere(signedText)))
            return refused("the signature is for another order or id");
        const CConfirmCheck::Result verified =
            m_check.VerifyPkcs1(signedText, block.fields[1], block.fields[2], owner, &check.signer);
        if (verified != CConfirmCheck::Result::Verified) return unverified(verified);
        return signedText == text ? check : refused(kStale);
    }
    std::string content;
    if (block.fields.size() != 4 || block.fields[3] != owner)
        return refused("the signature is for another id");
    const CConfirmCheck::Result verified = m_check.VerifyContent(block.fields[1], owner, content, &check.signer);
    if (verified != CConfirmCheck::Result::Verified) return unverified(verified);
    if (content == text) return check;
    return refused(signedElsewhere(content) ? kStale : "the signature is for another order");
}

CTrReply COrderTrs::Place(const CMainSession& session, const std::string& tr, const std::string& key,
                          const SOrderBody& body, SDesk& desk) {
    const bool futures = FuturesTr(tr);
    CDemoMarket& market = *desk.market;
    std::vector<SLineResult> results;
    for (const SOrderRecord& record : body.records) {
        if (!record.fields.count("CODE_IN")) continue;
        SLineResult& result = results.emplace_back();
        SOrderRequest order;
        order.user = QString::fromStdString(session.userId);
        order.account = QString::fromStdString(TradingAccount(record.Field("ACCOUNT_IN")));
        order.code = QString::fromStdString(Trimmed(record.Field("CODE_IN")));
        // Stock sides are "01" buy and "02" sell; futures and options say "B" or "S".
        const std::string side = Trimmed(record.Field("ORDSEC_IN")), buySell = Trimmed(record.Field("BUYSELL_IN"));
        const bool buy = side == "01" || (side.empty() && buySell == "B");
        const bool sell = side == "02" || (side.empty() && buySell == "S");
        const std::string quantity = Trimmed(record.Field("QUANTITY_IN"));
        if ((!buy && !sell) || quantity.empty() || quantity.find_first_not_of("0123456789") != std::string::npos ||
            !ReadPrice(record.Field("PRICE_IN"), futures || OverseasTr(tr), order.price)) {
            result.error = BROKER_BAD_REQUEST;
            continue;
        }
        order.side = buy ? EOrderSide::Buy : EOrderSide::Sell;
        const std::string priceType = Trimmed(record.Field("PRICETYPE_IN"));
        order.priceType = priceType == "M" || priceType == "MKT" ? EPriceType::Market : EPriceType::Limit;
        order.quantity = std::atoll(quantity.c_str());
        const std::string type = Trimmed(record.Field("ORDTYPE_IN"));
        order.oddLot = type == "2" || type == "C";
        // A board-lot stock order counts lots; the market counts shares.
        const CDemoInstrument* instrument = market.Instrument(order.code);
        if (!futures && !order.oddLot && instrument) order.quantity *= instrument->LotSize();
        // Each line of the order is an order of the market, found again by its own key.
        order.key = QString::fromStdString(record.line == "*" ? key : key + "/" + record.line);
        const SOrderResult placed = market.PlaceOrder(order);
        result.number = placed.number;
        result.error = static_cast<uint32_t>(placed.error);
    }
    if (results.empty()) return CTrReply::Error(BROKER_BAD_REQUEST, "order without a line");

    const ZelRequest* layout = desk.layouts.Find(tr);
    const QDateTime now = QDateTime::currentDateTime();
    char number[16];
    auto row = [&](const SLineResult& line) {
        std::snprintf(number, sizeof number, "%06lld", static_cast<long long>(line.number % 1000000));
        const std::string message = line.error == BROKER_OK
                                        ? CUtilLib::UTF8toANSI("委託成功，委託書號 ") + number
                                        : ErrorText(line.error);
        return std::map<std::string, std::string>{
            {"ORDNO_OUT", line.error == BROKER_OK ? number : ""},
            {"ORDDATE_OUT", now.toString(QStringLiteral("yyyyMMdd")).toStdString()},
            {"ORDTIME_OUT", now.toString(QStringLiteral("HHmmss")).toStdString()},
            {"ERRORCODE_OUT", std::to_string(line.error)},
            {"MESSAGE_OUT", message},
            {"ORDCNT_OUT", std::to_string(results.size())}};
    };
    // A one-line order is refused as a whole; a several-line order answers each line.
    const bool single = layout->m_arrOutRecord.size() == 1;
    if (single && results.front().error != BROKER_OK)
        return CTrReply::Error(results.front().error, ErrorText(results.front().error));
    std::string out;
    for (const ZelRecord& record : layout->m_arrOutRecord) {
        const size_t rows = record.m_nType == 1 ? results.size() : 1;
        for (size_t i = 0; i < rows; ++i) {
            const auto values = row(results[i]);
            for (const ZelItem& item : record.m_arrItem) {
                const auto value = values.find(item.m_strName);
                PutItem(out, item, value == values.end() ? std::string() : value->second);
            }
        }
    }
    return {BROKER_OK, out};
}
