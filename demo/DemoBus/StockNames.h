#pragma once
// The names of the stocks, from the shipped stock code file (Big5, fixed width: the code in 6
// characters, the name in the next 16), built into the program.

#include <QString>

// The name in UTF-8 form as a QString; empty for a code the file does not list.
QString StockName(const QString& code);
