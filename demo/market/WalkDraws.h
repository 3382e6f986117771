#pragma once
// The random source of one code's walk on one day. The engine is std::mt19937_64, whose raw
// output the standard fixes; draws are mapped to ranges here rather than by the standard
// distributions, whose output differs between libraries, so a walk is the same everywhere.

#include <QDate>
#include <QString>

#include <random>

class CWalkDraws {
public:
    CWalkDraws(const QString& code, QDate day);

    // The seed: FNV-1a of the code's UTF-8 bytes, "|" and the day as yyyyMMdd.
    static quint64 Seed(const QString& code, QDate day);
    // A whole number from low to high, both included.
    int Between(int low, int high);

private:
    std::mt19937_64 m_engine;
};
