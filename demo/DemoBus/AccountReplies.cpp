#include "AccountReplies.h"

#include "DemoBroker/DemoUsers.h"
#include "JsonFields.h"
#include "StockNames.h"
#include "market/WalkDraws.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

// The requester's account that the text names: the account number alone, or with the broker id
// before it (blank padding between the two ignored). Null when it is not one of theirs.
const CDemoAccount* OwnAccount(const QString& requester, QString text) {
    text.remove(' ');
    if (text.isEmpty()) return nullptr;
    for (const CDemoAccount& account : CDemoUsers::AccountsOf(requester.toStdString())) {
        const QString number = QString::fromStdString(account.account);
        if (text == number || text == QString::fromStdString(account.brokerId) + number) return &account;
    }
    return nullptr;
}

// A user id as the client sends it: cut to the width of its request field.
bool IsRequester(const QString& userId, const QString& requester, int width) {
    return !userId.isEmpty() && userId == requester.left(width);
}

QString Digits(qint64 value, int width) {
    return QString::number(value).rightJustified(width, '0');
}

QString Price(qint64 cents) {
    return QString::number(double(cents) / 100, 'f', 2);
}

} // namespace

QJsonObject CAccountReplies::Bill(const QString& requester, const QJsonObject& request) const {
    const QString named = Member(request, "account");
    const CDemoAccount* account = OwnAccount(requester, named);
    if (!account || account->market != "S") return {{"account", named}, {"result", QJsonArray()}};

    const QDate today = m_market.TradingDay();
    const QDate earliest = today.addDays(-kStatementDays);
    QDate from = QDate::fromString(QueryMember(request, "StartDate_In"), "yyyyMMdd");
    QDate to = QDate::fromString(QueryMember(request, "EndDate_In"), "yyyyMMdd");
    if (!from.isValid() || from < earliest) from = earliest;
    if (!to.isValid() || to >= today) to = today.addDays(-1);

    int weekdays = 0; // back to the first day asked for
    for (QDate day = from; day < today; day = day.addDays(1))
        weekdays += day.dayOfWeek() <= 5;
    QStringList stocks;
    for (const QString& code : m_market.Codes())
        if (m_market.Instrument(code)->Kind() == EInstrumentKind::Stock) stocks << code;
    const QString key = QString::fromStdString(account->brokerId + account->account);
    std::map<QString, std::vector<SBar>> daily; // each traded code's days, filled on first use
    QJsonArray rows;
    double qty = 0, amount = 0, fee = 0, tax = 0, net = 0;
    for (QDate day = from; day <= to && !stocks.isEmpty(); day = day.addDays(1)) {
        if (day.dayOfWeek() > 5) continue;
        CWalkDraws draws(key, day);
        for (int trades = draws.Between(0, 2); trades > 0; --trades) {
            const QString code = stocks[draws.Between(0, int(stocks.size()) - 1)];
            const bool buy = draws.Between(0, 1) == 0;
            const qint64 shares = 1000 * draws.Between(1, 5);
            const int orderNo = draws.Between(1, 99999);
            std::vector<SBar>& days = daily[code];
            if (days.empty()) days = m_market.History(code, weekdays)->daily;
            const auto bar =
                std::find_if(days.begin(), days.end(), [&](const SBar& b) { return b.date == day; });
            if (bar == days.end()) continue;
            const double value = double(bar->close) * shares / 100;
            const double rowFee = std::max(20.0, std::floor(value * 0.001425));
            const double rowTax = buy ? 0 : std::floor(value * 0.003);
            const double rowNet = buy ? -(value + rowFee) : value - rowFee - rowTax;
            rows.append(QJsonObject{{"TDATE", day.toString("yyyyMMdd")},
                                    {"ORDERNO", "A" + Digits(orderNo, 5)},
                                    {"BS", buy ? "B" : "S"},
                                    {"STOCK", code},
                                    {"NAME", StockName(code)},
                                    {"TTYPE", "00"},
                                    {"QTY", shares},
                                    {"PRICE", double(bar->close) / 100},
                                    {"AMT", value},
                                    {"GTAMT", 0},
                                    {"GDAMT", 0},
                                    {"DNAMT", 0},
                                    {"FEE", rowFee},
                                    {"TAX", rowTax},
                                    {"GTINT", 0.0},
                                    {"DLFEE", 0.0},
                                    {"NET1", rowNet},
                                    {"NET2", rowNet},
                                    {"CURRENCY", "NTD"}});
            qty += double(shares);
            amount += value;
            fee += rowFee;
            tax += rowTax;
            net += rowNet;
        }
    }
    return {{"account", named}, {"QTY", qty},  {"AMT", amount}, {"GTAMT", 0.0},  {"DNAMT", 0.0},
            {"GDAMT", 0.0},     {"FEE", fee},  {"TAX", tax},    {"GTINT", 0.0},  {"DLFEE", 0.0},
            {"NET1", net},      {"NET2", net}, {"TOT", net},    {"result", rows}};
}

QJsonObject CAccountReplies::NightOrders(const QString& requester, const QJsonObject& request) const {
    const QJsonObject none{{"length", 0}, {"result", QJsonArray()}};
    if (!IsRequester(Member(request, "userid"), requester, 6)) return none;
    const CDemoAccount* account = OwnAccount(requester, Member(request, "account"));
    if (!account || account->market != "F") return none;
    const QString key = QString::fromStdString(account->brokerId + account->account);
    QJsonArray rows;
    for (const SOrder& order : m_market.Orders(requester)) {
        const CDemoInstrument* instrument = m_market.Instrument(order.request.code);
        if (order.request.account != key || !instrument || instrument->Kind() == EInstrumentKind::Stock)
            continue;
        const bool filled = order.state == EOrderState::Filled;
        const bool cancelled = order.state == EOrderState::Cancelled;
        const QString time = order.time.time().toString("HHmmss");
        rows.append(QJsonObject{{"ST_ORDTM", time},
                                {"ST_PS", order.request.side == EOrderSide::Buy ? "B" : "S"},
                                {"ST_SEQNO", Digits(order.number, 6)},
                                {"ST_ORDQTY", QString::number(order.request.quantity)},
                                {"ST_TIME", time},
                                {"ST_TYPE", filled      ? "F"
                                            : cancelled ? "C"
                                                        : "O"},
                                {"ST_ORD_MATCH_AVG_PRC", filled ? Price(order.fillPrice) : QString()},
                                {"ST_ACCOUNT", key},
                                {"ST_ORDKND", order.limit ? "LMT" : "MKT"},
                                {"ST_COMNO", order.request.code},
                                {"ST_OPEN", "0"},
                                {"ST_ORDNO", Digits(order.number, 6)},
                                {"ST_PRICE1", order.limit ? Price(order.limit) : QString()},
                                {"ST_CANCEL_QTY", QString::number(cancelled ? order.request.quantity : 0)},
                                {"ST_ORD_MATCH_QTY", QString::number(filled ? order.request.quantity : 0)}});
    }
    return {{"length", rows.size()}, {"result", rows}};
}

QJsonObject CAccountReplies::RecordUserInfo(const QString& requester, const QJsonObject& request) {
    if (!IsRequester(Member(request, "userid"), requester, 10))
        return {{"errcode", kNotYours}, {"result", QJsonArray()}};
    const QString form = Member(request, "formno");
    const QDate from = QDate::fromString(QueryMember(request, "Start_Date"), "yyyyMMdd");
    const QDate to = QDate::fromString(QueryMember(request, "End_Date"), "yyyyMMdd");
    std::lock_guard lock(m_mutex);
    std::vector<Opening>& openings = m_openings[requester];
    if (!form.isEmpty()) {
        std::erase_if(openings, [&](const Opening& o) { return o.form == form; });
        openings.push_back({form, m_clock()});
        if (openings.size() > kMaxFormsPerUser) openings.erase(openings.begin());
    }
    QJsonArray rows;
    for (const Opening& opening : openings) {
        const QDate day = opening.time.date();
        if ((from.isValid() && day < from) || (to.isValid() && day > to)) continue;
        rows.append(QJsonObject{{"USERID", requester},
                                {"FORMNO", opening.form},
                                {"LAST_OPEN_DATE", day.toString("yyyyMMdd")},
                                {"LAST_OPEN_TIME", opening.time.time().toString("HHmmss")}});
    }
    return {{"errcode", 0}, {"result", rows}};
}
