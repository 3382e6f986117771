// DemoMarketDump CODE STEPS [YYYY-MM-DD]: prints the first steps of one code's walk on a day
// (today when none is given), a step every 500 ms from the opening of the code's session.

#include "market/PriceHistory.h"
#include "market/QuoteWalk.h"
#include "market/ReferenceFile.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Divides by 100 and keeps two decimals, so 12345 cents prints as 123.45.
QByteArray Price(qint64 cents) {
    return QByteArray::number(static_cast<double>(cents) / 100, 'f', 2);
}

int Usage() {
    std::fprintf(stderr, "usage: DemoMarketDump CODE STEPS [YYYY-MM-DD]\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.size() > 4) return Usage();
    bool ok = false;
    const int steps = args[2].toInt(&ok);
    const QDate day = args.size() == 4 ? QDate::fromString(args[3], Qt::ISODate) : QDate::currentDate();
    // Text that is not a number clears ok. Zero steps passes and prints just the reference line
    // and the column heads.
    if (!ok || steps < 0 || !day.isValid()) return Usage();

    for (const CDemoInstrument& instrument : CReferenceFile::Shipped()) {
        if (instrument.Code() != args[1]) continue;
        CQuoteWalk walk(instrument, day);
        // The loop prints q after each Step, so it relies on this being a reference to the walk's
        // own quote; a copy would repeat the opening values in every row.
        const SQuote& q = walk.Quote();
        // The byte arrays from Price and qPrintable are temporaries that live until the end of the
        // full call, so their pointers must not be kept beyond it.
        std::printf("%s %s reference %s limits %s %s\n", qPrintable(instrument.Code()),
                    qPrintable(day.toString(Qt::ISODate)), Price(q.reference).constData(),
                    Price(q.downLimit).constData(), Price(q.upLimit).constData());
        std::printf("step time         close    change   rate%%  vol   total bid       ask\n");
        QDateTime time(day, CPriceHistory::SessionOpen(instrument));
        for (int i = 1; i <= steps; ++i) {
            // Time moves before the walk does: with an opening at 09:00:00.000, step 1 is stamped
            // 09:00:00.500 and step 3 09:00:01.500.
            time = time.addMSecs(500);
            walk.Step(time);
            std::printf("%4d %s %-8s %-8s %6.2f %4lld %7lld %-9s %-9s\n", i,
                        qPrintable(time.toString(QStringLiteral("HH:mm:ss.zzz"))), Price(q.close).constData(),
                        Price(q.change).constData(), q.changeRate, q.volume, q.totalVolume,
                        Price(q.bid[0].price).constData(), Price(q.ask[0].price).constData());
        }
        return 0;
    }
    std::fprintf(stderr, "DemoMarketDump: no code %s\n", qPrintable(args[1]));
    return 1;
}
