#include "DemoChartData.h"

#include "MorrChart/data/ChartDataFile.h"
#include "MorrChart/data/DataSet.h"
#include "market/PriceHistory.h"
#include "market/ReferenceFile.h"

#include <QDir>
#include <QSaveFile>

#include <sqlite3.h>

#include <array>
#include <memory>

namespace {

int DateNumber(QDate date) {
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// Money of a bar at its close: shares (lots times the lot size) times the price.
double Money(const CDemoInstrument& instrument, const SBar& bar) {
    return static_cast<double>(bar.volume) * static_cast<double>(instrument.LotSize()) *
           static_cast<double>(bar.close) / 100.0;
}

// The bars as a data set, newest first, prices in whole units.
CDataSet DataSetOf(const CDemoInstrument& instrument, const std::vector<SBar>& oldestFirst) {
    CDataSet data;
    for (auto it = oldestFirst.rbegin(); it != oldestFirst.rend(); ++it) {
        data.m_arDate.push_back(DateNumber(it->date));
        data.m_arTime.push_back(it->time.hour() * 10000 + it->time.minute() * 100 + it->time.second());
        data.m_arOpen.push_back(static_cast<double>(it->open) / 100.0);
        data.m_arHigh.push_back(static_cast<double>(it->high) / 100.0);
        data.m_arLow.push_back(static_cast<double>(it->low) / 100.0);
        data.m_arClose.push_back(static_cast<double>(it->close) / 100.0);
        data.m_arVolume.push_back(static_cast<double>(it->volume));
        data.m_arMoney.push_back(Money(instrument, *it));
    }
    return data;
}

bool WriteCsv(const CDemoInstrument& instrument, const std::vector<SBar>& bars, const QString& path,
              QString* error) {
    if (morr::SaveChartCSV(DataSetOf(instrument, bars), QDir::toNativeSeparators(path).toStdString()) == 1)
        return true;
    *error = QStringLiteral("cannot write ") + path;
    return false;
}

void Append(QByteArray& bytes, qint32 value) {
    const auto u = static_cast<quint32>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(static_cast<char>((u >> shift) & 0xff));
}

bool WriteDat(const CDemoInstrument& instrument, const std::vector<SBar>& bars, const QString& path,
              QString* error) {
    static const std::array<const char*, 7> kFields{"DATE",  "OPEN",   "HIGH", "LOW",
                                                    "CLOSE", "VOLUME", "MONEY"};
    QByteArray bytes;
    Append(bytes, static_cast<qint32>(bars.size()));
    Append(bytes, static_cast<qint32>(kFields.size()));
    for (const char* field : kFields) {
        QByteArray descriptor(field);
        descriptor.resize(20, '\0');
        bytes.append(descriptor);
    }
    for (const SBar& bar : bars) {
        for (qint64 value : {static_cast<qint64>(DateNumber(bar.date)), bar.open, bar.high, bar.low,
                             bar.close, bar.volume, static_cast<qint64>(Money(instrument, bar) / 1000.0)})
            Append(bytes, static_cast<qint32>(value));
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return true;
    *error = QStringLiteral("cannot write ") + path + ": " + file.errorString();
    return false;
}

struct SCloseDB {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct SFinalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

bool Exec(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Quoted identifier, embedded quotes doubled.
std::string Quoted(const QString& name) {
    std::string quoted = "\"";
    for (char c : name.toStdString()) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

bool WriteTable(sqlite3* db, const CDemoInstrument& instrument, const std::vector<SBar>& bars) {
    const std::string table = Quoted(instrument.Code());
    if (!Exec(db, "CREATE TABLE " + table +
                      " (nDate INTEGER PRIMARY KEY, nOpen INTEGER, nHigh INTEGER, nLow INTEGER,"
                      " nClose INTEGER, nVol INTEGER, nMoney INTEGER)"))
        return false;
    sqlite3_stmt* raw = nullptr;
    const std::string sql = "INSERT INTO " + table + " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) return false;
    std::unique_ptr<sqlite3_stmt, SFinalize> insert(raw);
    for (const SBar& bar : bars) {
        const std::array<sqlite3_int64, 7> values{DateNumber(bar.date),
                                                  bar.open,
                                                  bar.high,
                                                  bar.low,
                                                  bar.close,
                                                  bar.volume,
                                                  static_cast<sqlite3_int64>(Money(instrument, bar))};
        for (int i = 0; i < 7; ++i)
            sqlite3_bind_int64(raw, i + 1, values[i]);
        if (sqlite3_step(raw) != SQLITE_DONE) return false;
        sqlite3_reset(raw);
    }
    return true;
}

// Built beside the target and renamed over it, so a reader never sees half a database.
bool WriteDatabase(const std::vector<std::pair<CDemoInstrument, SPriceHistory>>& histories,
                   const QString& path, QString* error) {
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(building).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, SCloseDB> db(raw);
    bool ok = opened == SQLITE_OK && Exec(raw, "BEGIN");
    for (const auto& [instrument, history] : histories)
        ok = ok && WriteTable(raw, instrument, history.daily);
    ok = ok && Exec(raw, "COMMIT");
    if (!ok) *error = QStringLiteral("cannot write ") + path + ": " + QString::fromUtf8(sqlite3_errmsg(raw));
    db.reset();
    if (ok) {
        QFile::remove(path);
        ok = QFile::rename(building, path);
        if (!ok) *error = QStringLiteral("cannot replace ") + path;
    }
    if (!ok) QFile::remove(building);
    return ok;
}

} // namespace

std::vector<CDemoInstrument> DemoChartInstruments() {
    const std::vector<CDemoInstrument> shipped = CReferenceFile::Shipped();
    std::vector<CDemoInstrument> chosen;
    for (EInstrumentKind kind : {EInstrumentKind::Stock, EInstrumentKind::Future, EInstrumentKind::Option}) {
        const CDemoInstrument* pick = nullptr;
        for (const CDemoInstrument& instrument : shipped) {
            if (instrument.Kind() != kind) continue;
            if (!pick) pick = &instrument;
            if (instrument.Code() == QLatin1String(kDemoChartStock)) pick = &instrument;
        }
        if (pick) chosen.push_back(*pick);
    }
    return chosen;
}

bool WriteDemoChartData(const QString& root, QDate today, QString* error) {
    const QDir dir(root);
    for (const char* folder : {"Data/Chart", "Data/Offline", "Data/UserDef"}) {
        if (!dir.mkpath(QString::fromLatin1(folder))) {
            *error = QStringLiteral("cannot create ") + dir.filePath(QString::fromLatin1(folder));
            return false;
        }
    }
    std::vector<std::pair<CDemoInstrument, SPriceHistory>> histories;
    for (const CDemoInstrument& instrument : DemoChartInstruments()) {
        SPriceHistory history = CPriceHistory::Make(instrument, today, kDemoChartDays);
        // A history of fewer days is the newest part of a longer one: its minutes are the
        // newest minutes of this one.
        const std::vector<SBar> minutes =
            CPriceHistory::Make(instrument, today, kDemoChartMinuteDays).minutes;
        const QString code = instrument.Code();
        if (!WriteCsv(instrument, history.daily, dir.filePath("Data/Chart/" + code + "_D.csv"), error) ||
            !WriteCsv(instrument, minutes, dir.filePath("Data/Chart/" + code + "_M1.csv"), error) ||
            !WriteDat(instrument, history.daily, dir.filePath("Data/Offline/" + code + "_D.dat"), error))
            return false;
        history.minutes.clear();
        histories.emplace_back(instrument, std::move(history));
    }
    return WriteDatabase(histories, dir.filePath(QStringLiteral("Data/UserDef/ChartData.db3")), error);
}
