// The demo market's codes and error codes come from the installation's master data.

#include "market/ReferenceFile.h"
#include "market/Order.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace {

std::vector<CDemoInstrument> ReadText(QByteArray text, QString* error) {
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    return CReferenceFile::Read(buffer, error);
}

TEST(ReferenceFileTest, ShippedCodesAreTheGeneratedFile) {
    QFile source(QString(ZEL_SOURCE_DIR) + "/demo/data/Reference.txt");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const qsizetype lines = source.readAll().count('\n');

    const std::vector<CDemoInstrument> shipped = CReferenceFile::Shipped();
    ASSERT_EQ(static_cast<qsizetype>(shipped.size()), lines);
    std::map<QString, const CDemoInstrument*> byCode;
    for (const CDemoInstrument& instrument : shipped)
        EXPECT_TRUE(byCode.emplace(instrument.Code(), &instrument).second) << qPrintable(instrument.Code());

    struct Expected {
        const char* code;
        const char* market;
        EInstrumentKind kind;
        qint64 reference;
        qint64 tick;
    };
    const Expected expected[] = {
        {"2330", "stock", EInstrumentKind::Stock, 145000, 500},
        {"0056", "stock", EInstrumentKind::Etf, 3642, 1},
        {"030512", "stock", EInstrumentKind::Warrant, 312, 1},
        {"6690", "estock", EInstrumentKind::Emerging, 8800, 10},
        {"TXFL6", "future", EInstrumentKind::Future, 2300000, 100},
        {"EXFL6", "future", EInstrumentKind::Future, 114250, 5},
        {"CDFL6", "future", EInstrumentKind::Future, 145000, 500},
        {"TXO23000L6", "option", EInstrumentKind::Option, 12200, 100},
    };
    for (const Expected& e : expected) {
        const auto it = byCode.find(QString::fromLatin1(e.code));
        ASSERT_NE(it, byCode.end()) << e.code;
        const CDemoInstrument& instrument = *it->second;
        EXPECT_EQ(instrument.Market(), QLatin1String(e.market)) << e.code;
        EXPECT_EQ(instrument.Kind(), e.kind) << e.code;
        EXPECT_EQ(instrument.Reference(), e.reference) << e.code;
        EXPECT_EQ(instrument.Ladder().TickAt(instrument.Reference()), e.tick) << e.code;
    }
}

TEST(ReferenceFileTest, OverseasCodesAreTheirOwnGeneratedFile) {
    QFile source(QString(ZEL_SOURCE_DIR) + "/demo/data/OverseasReference.txt");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const std::vector<CDemoInstrument> overseas = CReferenceFile::Overseas();
    ASSERT_EQ(static_cast<qsizetype>(overseas.size()), source.readAll().count('\n'));
    std::map<QString, const CDemoInstrument*> byCode;
    for (const CDemoInstrument& instrument : overseas)
        byCode.emplace(instrument.Code(), &instrument);
    for (const CDemoInstrument& instrument : CReferenceFile::Shipped())
        EXPECT_FALSE(byCode.count(instrument.Code())) << qPrintable(instrument.Code()) << " is in both markets";
    const struct {
        const char* code;
        const char* market;
        EInstrumentKind kind;
        qint64 reference;
        qint64 tick;
    } expected[] = {
        {"00700", "gbhkp", EInstrumentKind::Stock, 61000, 100},
        {"600519", "gbhka", EInstrumentKind::Stock, 145560, 1},
        {"CME|ES|202612", "ffuture", EInstrumentKind::Future, 682025, 25},
        {"CME|ES|202612C6800", "optionf", EInstrumentKind::Option, 5625, 25},
    };
    for (const auto& e : expected) {
        const auto it = byCode.find(QString::fromLatin1(e.code));
        ASSERT_NE(it, byCode.end()) << e.code;
        EXPECT_EQ(it->second->Market(), QLatin1String(e.market)) << e.code;
        EXPECT_EQ(it->second->Kind(), e.kind) << e.code;
        EXPECT_EQ(it->second->Reference(), e.reference) << e.code;
        EXPECT_EQ(it->second->Ladder().TickAt(it->second->Reference()), e.tick) << e.code;
    }
}

TEST(ReferenceFileTest, AFaultyLineNamesItselfAndReadsNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"2330,stock,stock,1450.00", "line 2: not five fields"},
        {"2330,stock,bond,1450.00,stock", "line 2: unknown kind bond"},
        {"2330,stock,stock,1450.00,tenth", "line 2: unknown ladder tenth"},
        {"2330,stock,stock,1452.50,stock", "line 2: reference 1452.50 is not on its ladder"},
        {"2330,stock,stock,abc,stock", "line 2: reference abc is not on its ladder"},
        {",stock,stock,1450.00,stock", "line 2: no code or market"},
    };
    for (const auto& [line, fault] : cases) {
        QString error;
        EXPECT_TRUE(ReadText(QByteArray("1101,stock,stock,32.55,stock\n") + line + "\n", &error).empty())
            << line;
        EXPECT_EQ(error, QLatin1String(fault));
    }
    QString error;
    EXPECT_EQ(ReadText("1101,stock,stock,32.55,stock\n\n2330,stock,stock,1450.00,stock", &error).size(), 2u);
    EXPECT_TRUE(error.isEmpty());
}

// The client shows the text of a refusal from the "error" code table, which the code data
// generator makes from master.toml: every code the market refuses with must be a row there.
TEST(ReferenceFileTest, EveryRefusalCodeIsAnErrorRowOfTheMasterData) {
    QFile master(QString(ZEL_SOURCE_DIR) + "/tools/codedata/master.toml");
    ASSERT_TRUE(master.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(master.readAll());
    const QRegularExpressionMatch section = QRegularExpression(QStringLiteral("\\nerror = \\[\\n(.*?)\\n\\]"),
                                                               QRegularExpression::DotMatchesEverythingOption)
                                                .match(text);
    ASSERT_TRUE(section.hasMatch());
    QList<int> rows;
    for (const QRegularExpressionMatch& row :
         QRegularExpression(QStringLiteral("\\[(\\d+), \"[^\"]+\"\\]")).globalMatch(section.captured(1)))
        rows.push_back(row.captured(1).toInt());
    using E = EOrderError;
    for (const E error : {E::AccountNotUsers, E::UnknownCode, E::ZeroQuantity, E::AboveMaxLots,
                          E::NotWholeLot, E::OddLotNotBelowLot, E::NoOddLots, E::OffLadder, E::OutsideLimits,
                          E::AlreadyCancelled, E::AlreadyFilled, E::NoSuchOrder})
        EXPECT_TRUE(rows.contains(static_cast<int>(error))) << static_cast<int>(error);
}

} // namespace
