#pragma once
// A small market for order and stepping tests: a stock, a future and the lowest-priced option,
// two users with an account each, and a clock the test moves.

#include "market/DemoMarket.h"
#include "market/ReferenceFile.h"

#include <QBuffer>

#include <memory>

inline std::vector<CDemoInstrument> FixtureInstruments() {
    QByteArray text = "2330,stock,stock,1450.00,stock\n"
                      "TXFL6,future,future,23000.00,1\n"
                      "TXO24200L6,option,option,0.10,option\n";
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    return CReferenceFile::Read(buffer, nullptr);
}

inline QString Text(qint64 cents) {
    return QString::number(static_cast<double>(cents) / 100, 'f', 2);
}

class MarketFixture {
public:
    MarketFixture()
        : market(
              FixtureInstruments(), [this] { return now; },
              [](const QString& user) {
                  if (user == QLatin1String("alice")) return QStringList{QStringLiteral("S9A95-0000001")};
                  if (user == QLatin1String("bob")) return QStringList{QStringLiteral("S9A95-0000002")};
                  return QStringList{};
              }) {}

    // Steps with the clock half a second later.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            now = now.addMSecs(500);
            market.Step();
        }
    }
    SQuote Quote(const QString& code = QStringLiteral("2330")) const { return *market.Quote(code); }

    QDateTime now{QDate(2026, 12, 14), QTime(9, 0)};
    CDemoMarket market;
};
