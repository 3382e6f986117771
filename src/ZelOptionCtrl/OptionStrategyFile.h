#pragma once
// The strategy templates of "OptionStrategy.xml": each strategy a number and a list of legs, each
// leg a kind, a month offset, a strike offset in strike steps, a side and a quantity.

#include <string>
#include <vector>

struct OptionStrategy {
    int cp = 0;      // 1 futures, 2 call, otherwise put
    int time = 0;    // months after the base month
    int price = 0;   // strike steps away from the at-the-money strike
    int buySell = 0; // written out unchanged
    int cnt = 0;     // written out unchanged
};

struct OptionStrategyList {
    std::string name;
    int value = 0; // the number scripts ask for
    std::vector<OptionStrategy> legs;
};

// The strategies of the file in file order; none when it cannot be opened. The compressed twin
// is read when present.
std::vector<OptionStrategyList> ReadOptionStrategies(const std::string& path);
