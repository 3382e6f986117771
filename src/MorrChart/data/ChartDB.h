#pragma once
// The local chart database "ChartData.db3" in the user data folder, read only: the newest daily
// rows of a named table up to a date. One connection per request, opened on first use and
// closed with it.

#include "MorrChart/MorrChartApi.h"

#include <string>

class CDataSet;
struct sqlite3;

class MORR_CHART_API CChartDB {
public:
    CChartDB() = default;
    ~CChartDB();
    CChartDB(const CChartDB&) = delete;
    CChartDB& operator=(const CChartDB&) = delete;

    // Opens the database file (engine path) unless a connection is open; a failure shows
    // "Can't open database: ..." and keeps no connection.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_pDB != nullptr; }
    // Replaces date, time, open, high, low, close, volume and money by at most limit rows whose
    // nDate is at most lastDate, newest first; prices and money times the multiplier, the time
    // series left empty. A failing query leaves those series empty. Nothing happens for an empty
    // symbol or without a connection.
    void Load(CDataSet& data, const std::string& table, const std::string& symbol, int lastDate, int limit,
              double multiplier);

private:
    sqlite3* m_pDB = nullptr;
};
