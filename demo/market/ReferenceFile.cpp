#include "market/ReferenceFile.h"

#include <QFile>

#include <cmath>

namespace {

std::optional<CDemoInstrument> ReadLine(const QString& line, QString* fault) {
    const QStringList parts = line.split(QLatin1Char(','));
    if (parts.size() != 5) {
        *fault = QStringLiteral("not five fields");
        return std::nullopt;
    }
    const std::optional<EInstrumentKind> kind = CDemoInstrument::KindFromName(parts[2]);
    bool number = false;
    const double price = parts[3].toDouble(&number);
    const std::optional<qint64> reference = CTickLadder::ToCents(number ? price : std::nan(""));
    const std::optional<CTickLadder> ladder = CTickLadder::FromName(parts[4]);
    if (parts[0].isEmpty() || parts[1].isEmpty())
        *fault = QStringLiteral("no code or market");
    else if (!kind)
        *fault = QStringLiteral("unknown kind ") + parts[2];
    else if (!ladder)
        *fault = QStringLiteral("unknown ladder ") + parts[4];
    else if (!reference || !ladder->IsOnLadder(*reference))
        *fault = QStringLiteral("reference ") + parts[3] + QStringLiteral(" is not on its ladder");
    else
        return CDemoInstrument(parts[0], parts[1], *kind, *reference, *ladder);
    return std::nullopt;
}

} // namespace

std::vector<CDemoInstrument> CReferenceFile::Read(QIODevice& device, QString* error) {
    std::vector<CDemoInstrument> instruments;
    for (int number = 1; !device.atEnd(); ++number) {
        const QString line = QString::fromUtf8(device.readLine()).trimmed();
        if (line.isEmpty()) continue;
        QString fault;
        std::optional<CDemoInstrument> instrument = ReadLine(line, &fault);
        if (!instrument) {
            if (error) *error = QStringLiteral("line %1: %2").arg(number).arg(fault);
            return {};
        }
        instruments.push_back(std::move(*instrument));
    }
    return instruments;
}

namespace {

std::vector<CDemoInstrument> ReadResource(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return CReferenceFile::Read(file, nullptr);
}

} // namespace

std::vector<CDemoInstrument> CReferenceFile::Shipped() {
    return ReadResource(QStringLiteral(":/demo/Reference.txt"));
}

std::vector<CDemoInstrument> CReferenceFile::Overseas() {
    return ReadResource(QStringLiteral(":/demo/OverseasReference.txt"));
}
