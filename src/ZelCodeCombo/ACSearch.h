#pragma once
// The matching rules of the auto-complete list, apart from its window so that they can be
// measured on their own: which entries of the parallel code and name lists a typed text
// matches, in display order, and the expiry order of futures and option codes.

#include <string>
#include <string_view>
#include <vector>

namespace codecombo {

// At most this many ordinary matches are added in contains mode.
constexpr int kContainsHitLimit = 50;

// True when needle occurs in text at a character boundary (never inside a double-byte character).
bool ContainsText(std::string_view text, std::string_view needle);

// Upper-cases the single-byte letters; double-byte characters are kept as they are.
std::string UpperSingleByte(std::string_view text);

// Adds the indices of the entries that match text (already upper-cased) to matches. Prefix mode:
// the code begins with the text, or with the short form of a text like "TXF" ("TX") when the code
// has at most 6 characters. Contains mode: the code holds the text (while fewer than 50 were
// added), or the name does; a name equal to the text always comes first, and the search stops
// past 50 hits once such a name was met.
void SearchMatches(std::vector<int>& matches, const std::vector<std::string>& codes,
                   const std::vector<std::string>& names, const std::string& text, bool prefix);

// The expiry order of two "<code> <index>" texts: position 0 and 2 descending, then 5, 4, 3 and 6
// ascending. A position past the end of a text counts as '\0'.
int CompareCodes(std::string_view a, std::string_view b);

// Orders matches by CompareCodes of their codes.
void SortMatches(std::vector<int>& matches, const std::vector<std::string>& codes);

} // namespace codecombo
