#pragma once
// The module's read-only handle on the local chart database (ChartData.db3 in the user data
// folder), opened on first use and kept for the process.

#include <cstdint>
#include <string>
#include <vector>

namespace zel::anal {

struct DatedValue {
    int64_t date;
    int64_t value;
};

enum class QueryOutcome { NoDatabase, Failed, Done };

// The rows (nDate, column) of the table with nDate from first to last inclusive, by ascending
// date. Table and column are names, never SQL: they are quoted as identifiers.
QueryOutcome QueryDatedValues(const std::string& table, const std::string& column, double first, double last,
                              std::vector<DatedValue>& rows);
// Closes the handle; a later query opens it again.
void CloseChartDatabase();

} // namespace zel::anal
