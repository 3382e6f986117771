#pragma once
// One answer of the broker's certificate server about a personal ID's certificate: its code and
// what it adds to the lists of certificates that expire soon or expired recently.

#include <string>
#include <vector>

struct CValidityLists {
    // Five texts per certificate ending within 25 days: days left, personal ID, account name,
    // start and end of validity (yyyymmdd).
    std::vector<std::string> expiring;
    // The personal IDs whose certificate ended less than 31 days ago.
    std::vector<std::string> expired;
};

class CValidityAnswer {
public:
    static constexpr int kValid = 2;
    static constexpr int kStatus20 = 1;
    static constexpr int kExpired = -1;
    static constexpr int kTimedOut = -2;
    static constexpr int kUnreadable = -3;

    // The code of the answer (line breaks removed, blanks trimmed); today as yyyymmdd. An
    // expiry less than 31 days ago counts as valid and lists the ID; dates that are no dates
    // list nothing.
    static int Judge(std::string answer, const std::string& today, const std::string& id,
                     const std::string& accountName, CValidityLists& lists);
};
