#pragma once
// The moment the demo market's day began for a state folder: the first process of the day (the
// broker or the bus, whichever starts first) writes it, every later one reads it, so their
// markets count the same steps. A file of another day is replaced.

#include <QDateTime>
#include <QString>

// now when the folder holds no origin of now's day (which is then written); the kept one
// otherwise. Processes starting together agree: the file is read and written under a lock.
QDateTime MarketOrigin(const QString& stateDir, const QDateTime& now);
