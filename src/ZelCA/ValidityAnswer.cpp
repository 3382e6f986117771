#include "ZelCA/ValidityAnswer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <optional>

namespace {

constexpr long kDay = 86400;
constexpr long kExpiringDays = 25;
constexpr long kExpiredGrace = 31 * kDay;

// The date (yyyymmdd) at local midnight; none when the text is no date.
std::optional<std::time_t> Midnight(const std::string& date) {
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (date.size() != 8 || !std::all_of(date.begin(), date.end(), digit)) return std::nullopt;
    std::tm day{};
    day.tm_year = std::stoi(date.substr(0, 4)) - 1900;
    day.tm_mon = std::stoi(date.substr(4, 2)) - 1;
    day.tm_mday = std::stoi(date.substr(6, 2));
    day.tm_isdst = -1;
    if (day.tm_mon < 0 || day.tm_mon > 11 || day.tm_mday < 1 || day.tm_mday > 31) return std::nullopt;
    const std::time_t at = std::mktime(&day);
    return at == std::time_t(-1) ? std::nullopt : std::optional<std::time_t>(at);
}

// The 8 characters after the key; empty when the answer has no such field.
std::string DateAfter(const std::string& answer, const char* key) {
    const size_t at = answer.find(key);
    if (at == std::string::npos) return {};
    return answer.substr(at + std::char_traits<char>::length(key), 8);
}

// Whether the ID is listed: in the expiring list it is the second of each five texts.
bool Listed(const std::vector<std::string>& list, const std::string& id, size_t at = 0, size_t step = 1) {
    for (size_t i = at; i < list.size(); i += step)
        if (list[i] == id) return true;
    return false;
}

} // namespace

int CValidityAnswer::Judge(std::string answer, const std::string& today, const std::string& id,
                           const std::string& accountName, CValidityLists& lists) {
    answer.erase(std::remove_if(answer.begin(), answer.end(), [](char c) { return c == '\r' || c == '\n'; }),
                 answer.end());
    answer.erase(0, answer.find_first_not_of(' '));
    answer.erase(answer.find_last_not_of(' ') + 1);
    const size_t at = answer.find("castatus=");
    if (at == std::string::npos || answer.size() < at + 9) return kUnreadable;
    const std::string status = answer.substr(at + 9, 2);
    int code = status == "0|" || status == "31" ? kValid
               : status == "30"                   ? kExpired
               : status == "20"                   ? kStatus20
                                                  : kUnreadable;
    if (answer.starts_with("100")) code = kValid;

    const std::string start = DateAfter(answer, "validdate="), end = DateAfter(answer, "expiredate=");
    const std::optional<std::time_t> now = Midnight(today), until = Midnight(end);
    if (!now || !until) return code;
    const double seconds = std::difftime(*until, *now);
    if (code == kValid) {
        // Whole calendar days: a day that a clock change shortened still counts as one.
        const long days = std::lround(seconds / kDay);
        if (days < kExpiringDays && !Listed(lists.expiring, id, 1, 5))
            lists.expiring.insert(lists.expiring.end(), {std::to_string(days), id, accountName, start, end});
    } else if (code == kExpired && -seconds < double(kExpiredGrace)) {
        if (!Listed(lists.expired, id)) lists.expired.push_back(id);
        code = kValid;
    }
    return code;
}
