#pragma once
// Chart data of the demo market for an installation tree, from the market's own price history,
// so that it joins the live quotes of the day: for the demo stock, future and option, daily
// (500 weekdays) and one-minute (5 weekdays) CSV files in "Data/Chart" ("<code>_D.csv",
// "<code>_M1.csv", newest bar first), a binary chart-data file of the daily bars in
// "Data/Offline" ("<code>_D.dat", seven 32-bit values a record, oldest first: date, open, high,
// low and close in cents, volume in lots, money in thousands) and "Data/UserDef/ChartData.db3"
// with one table of daily rows per code, named by the code (prices in cents, money in whole
// units).

#include "market/DemoInstrument.h"

#include <QDate>
#include <QString>

#include <vector>

constexpr int kDemoChartDays = 500;
constexpr int kDemoChartMinuteDays = 5;
constexpr const char* kDemoChartStock = "2330";

// The codes written: the stock 2330 (else the first stock), the first future and the first option.
std::vector<CDemoInstrument> DemoChartInstruments();
// Writes every file under root for the days before today; false and the reason in *error when a
// file cannot be written (the files already written stay).
bool WriteDemoChartData(const QString& root, QDate today, QString* error);
