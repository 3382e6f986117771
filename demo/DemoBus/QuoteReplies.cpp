#include "QuoteReplies.h"

#include "JsonFields.h"

#include <QJsonArray>

#include <algorithm>

namespace {

// How far back the bars of a reply reach: about five years of days, four weeks of minutes.
constexpr int kMaxDailyDays = 1300;
constexpr int kMaxMinuteDays = 20;

QJsonObject Bad(const char* member) {
    return {{QLatin1String(member), kBadRequest}};
}

// The weekdays from start up to the day before today, at most cap of them.
int WeekdaysSince(QDate start, QDate today, int cap) {
    int days = 0;
    for (QDate day = today.addDays(-1); day >= start && days < cap; day = day.addDays(-1))
        if (day.dayOfWeek() <= 5) ++days;
    return days;
}

// Runs of bars with the same key, merged into one bar each.
std::vector<SBar> Merge(const std::vector<SBar>& bars, const std::vector<qint64>& keys) {
    std::vector<SBar> merged;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (merged.empty() || keys[i] != keys[i - 1]) {
            merged.push_back(bars[i]);
            continue;
        }
        SBar& bar = merged.back();
        bar.high = std::max(bar.high, bars[i].high);
        bar.low = std::min(bar.low, bars[i].low);
        bar.close = bars[i].close;
        bar.volume += bars[i].volume;
    }
    return merged;
}

QJsonArray LevelValues(const std::array<SBookLevel, 5>& levels, const CDemoInstrument& instrument,
                       qint64 SBookLevel::*field, bool price) {
    QJsonArray values;
    for (const SBookLevel& level : levels)
        values.append(price ? PriceValue(instrument, level.*field) : QJsonValue(level.*field));
    return values;
}

qint64 DiffSum(const std::array<SBookLevel, 5>& levels) {
    qint64 sum = 0;
    for (const SBookLevel& level : levels)
        sum += level.diff;
    return sum;
}

} // namespace

QString CQuoteReplies::NearMonthOf(const QString& product) const {
    // The reference data lists each product's contracts nearest first.
    for (const QString& code : m_market.Codes())
        if (code.size() == product.size() + 2 && code.startsWith(product) &&
            m_market.Instrument(code)->Kind() == EInstrumentKind::Future)
            return code;
    return {};
}

const CDemoInstrument* CQuoteReplies::Resolve(const QString& code) const {
    if (const CDemoInstrument* instrument = m_market.Instrument(code)) return instrument;
    return code.isEmpty() ? nullptr : m_market.Instrument(NearMonthOf(code));
}

QJsonObject CQuoteReplies::Sise(const QJsonObject& request) const {
    const QString code = Member(request, "code");
    const CDemoInstrument* instrument = Resolve(code);
    const std::optional<SQuote> quote = instrument ? m_market.Quote(instrument->Code()) : std::nullopt;
    if (!quote) return {{"code", code}, {"errcode", kBadRequest}};
    const QJsonObject result{
        {"AskPrice", LevelValues(quote->ask, *instrument, &SBookLevel::price, true)},
        {"BidPrice", LevelValues(quote->bid, *instrument, &SBookLevel::price, true)},
        {"AskVolume", LevelValues(quote->ask, *instrument, &SBookLevel::volume, false)},
        {"BidVolume", LevelValues(quote->bid, *instrument, &SBookLevel::volume, false)},
        {"DiffAskVol", LevelValues(quote->ask, *instrument, &SBookLevel::diff, false)},
        {"DiffBidVol", LevelValues(quote->bid, *instrument, &SBookLevel::diff, false)},
        {"AskVolSum", quote->askVolumeSum},
        {"BidVolSum", quote->bidVolumeSum},
        {"DiffAskVolSum", DiffSum(quote->ask)},
        {"DiffBidVolSum", DiffSum(quote->bid)},
        {"Time", quote->time.time().toString("HH:mm:ss")},
    };
    return {{"code", code}, {"result", result}};
}

QJsonObject CQuoteReplies::Ohlc(const QJsonObject& request) const {
    // "query" is "code:period:term:start date:today only:session", period M (minutes), T (the
    // demo keeps no finer trades than minutes), D or W.
    const QStringList query = Member(request, "query").split(':');
    const QString wanted = Member(request, "datacnt");
    bool countOk = true;
    const int count = wanted.isEmpty() ? -1 : wanted.toInt(&countOk);
    if (query.size() != 6 || !countOk) return Bad("errCode");
    const QString period = query[1].trimmed();
    bool termOk = false;
    const int term = query[2].trimmed().toInt(&termOk);
    const QDate start = QDate::fromString(query[3].trimmed(), "yyyyMMdd");
    const bool todayOnly = query[4].trimmed() == "1";
    const CDemoInstrument* instrument = Resolve(query[0].trimmed());
    if (!instrument || !termOk || term < 1 || !start.isValid() || period.size() != 1 ||
        !QString("MTDW").contains(period))
        return Bad("errCode");

    const QString code = instrument->Code();
    const QDate today = m_market.TradingDay();
    const bool minutes = period == "M" || period == "T";
    const int days = todayOnly ? 0 : WeekdaysSince(start, today, minutes ? kMaxMinuteDays : kMaxDailyDays);
    std::vector<SBar> bars;
    if (days > 0) {
        SPriceHistory history = *m_market.History(code, days);
        bars = std::move(minutes ? history.minutes : history.daily);
    }
    if (minutes) {
        const std::vector<SBar> now = m_market.MinuteBars(code);
        bars.insert(bars.end(), now.begin(), now.end());
    } else if (const std::optional<SQuote> quote = m_market.Quote(code); quote && quote->open > 0) {
        bars.push_back(
            {today, QTime(0, 0), quote->open, quote->high, quote->low, quote->close, quote->totalVolume});
    }

    std::vector<qint64> keys(bars.size());
    const QTime open = CPriceHistory::SessionOpen(*instrument);
    qint64 week = -1, weeks = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (minutes) {
            keys[i] = bars[i].date.toJulianDay() * 10000 + open.secsTo(bars[i].time) / 60 / term;
        } else if (period == "W") {
            int year = 0;
            const int number = bars[i].date.weekNumber(&year);
            if (year * 100 + number != week) ++weeks;
            week = year * 100 + number;
            keys[i] = (weeks - 1) / term;
        } else {
            keys[i] = qint64(i) / term;
        }
    }
    bars = Merge(bars, keys);
    const size_t keep = std::min<size_t>(count > 0 ? count : bars.size(), kMaxBars);
    if (bars.size() > keep) bars.erase(bars.begin(), bars.end() - keep);

    QJsonArray data;
    for (const SBar& bar : bars)
        data.append(QJsonObject{{"d", bar.date.toString("yyyyMMdd")},
                                {"t", bar.time.toString("HHmmss")},
                                {"o", PriceValue(*instrument, bar.open)},
                                {"h", PriceValue(*instrument, bar.high)},
                                {"l", PriceValue(*instrument, bar.low)},
                                {"c", PriceValue(*instrument, bar.close)},
                                {"v", bar.volume}});
    return {{"code", code}, {"datacnt", wanted.isEmpty() ? "-1" : wanted}, {"errCode", 0}, {"data", data}};
}

QJsonObject CQuoteReplies::Mstr(const QJsonObject& request) const {
    const CDemoInstrument* instrument = Resolve(Member(request, "code"));
    if (!instrument) return Bad("errcode");
    const QJsonObject result{{"Reference", PriceValue(*instrument, instrument->Reference())},
                             {"Upper", PriceValue(*instrument, instrument->UpLimit())},
                             {"Lower", PriceValue(*instrument, instrument->DownLimit())},
                             {"codetype", Member(request, "codetype")}};
    return {{"code", instrument->Code()}, {"result", result}};
}

QJsonObject CQuoteReplies::NearMonth(const QJsonObject& request) const {
    QString product = Member(request, "query");
    if (const CDemoInstrument* instrument = m_market.Instrument(product);
        instrument && instrument->Kind() == EInstrumentKind::Future)
        product.chop(2); // a contract stands for its product
    const QString code = product.isEmpty() ? QString() : NearMonthOf(product);
    if (code.isEmpty()) return {{"errcode", kBadRequest}, {"result", ""}};
    return {{"result", code}};
}
