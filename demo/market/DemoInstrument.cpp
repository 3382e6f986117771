/*
 * Maps a kind's text name to its enum value, and works out an instrument's two price limits once,
 * at construction, from its reference price and tick ladder.
 */
#include "market/DemoInstrument.h"

#include <algorithm>

std::optional<EInstrumentKind> CDemoInstrument::KindFromName(const QString& name) {
    static const std::pair<const char*, EInstrumentKind> kinds[] = {
        {"stock", EInstrumentKind::Stock},     {"etf", EInstrumentKind::Etf},
        {"warrant", EInstrumentKind::Warrant}, {"emerging", EInstrumentKind::Emerging},
        {"future", EInstrumentKind::Future},   {"option", EInstrumentKind::Option}};
    for (const auto& [text, kind] : kinds)
        if (name == QLatin1String(text)) return kind;
    // The comparison is exact and case-sensitive, so "ETF" ends here.
    return std::nullopt;
}

CDemoInstrument::CDemoInstrument(QString code, QString market, EInstrumentKind kind, qint64 reference,
                                 CTickLadder ladder)
    : m_code(std::move(code)), m_market(std::move(market)), m_kind(kind), m_reference(reference),
      m_ladder(std::move(ladder)) {
    // Tenths of the reference, rounded inwards onto the ladder.
    m_upLimit = std::max(m_ladder.RoundDown(m_reference + m_reference / 10), m_ladder.Up(m_reference));
    // Integer division makes the tenth 0 for references below 10 cents, so at 5 the min with Down
    // is what moves the limit off the reference.
    m_downLimit = std::min(m_ladder.RoundUp(m_reference - m_reference / 10), m_ladder.Down(m_reference));
}
