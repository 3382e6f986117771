#include "market/WalkDraws.h"

CWalkDraws::CWalkDraws(const QString& code, QDate day) : m_engine(Seed(code, day)) {}

quint64 CWalkDraws::Seed(const QString& code, QDate day) {
    const QByteArray text = code.toUtf8() + '|' + day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    quint64 hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// The modulo's bias on a 64-bit draw is far below anything a demo can show.
int CWalkDraws::Between(int low, int high) {
    const quint64 span = static_cast<quint64>(high - low) + 1;
    return low + static_cast<int>(m_engine() % span);
}
