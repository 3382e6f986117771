// The auto-complete search runs on every keystroke: a contains-mode search of a two-character
// text over 50,000 code and name pairs, next to a plain std::string::find over the same pairs
// in the same run. Goal: at most 2 x the baseline.

#include "ACSearch.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPairs = 50'000;

struct Pairs {
    std::vector<std::string> codes;
    std::vector<std::string> names;
    Pairs() {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> digit(0, 9);
        // Big5 names of two to five characters drawn from a few common lead and trail bytes.
        std::uniform_int_distribution<int> lead(0xA4, 0xC6), trail(0x40, 0x7E), length(2, 5);
        for (int i = 0; i < kPairs; ++i) {
            std::string code(6, ' ');
            for (int d = 0; d < 4 + i % 3; ++d)
                code[static_cast<size_t>(d)] = static_cast<char>('0' + digit(random));
            codes.push_back(code);
            std::string name;
            for (int c = length(random); c > 0; --c) {
                name.push_back(static_cast<char>(lead(random)));
                name.push_back(static_cast<char>(trail(random)));
            }
            names.push_back(name);
        }
    }
};

const Pairs& Data() {
    static const Pairs pairs;
    return pairs;
}

const std::string kText = "23";

void BM_PlainFind(benchmark::State& state) {
    const Pairs& pairs = Data();
    for (auto _ : state) {
        int hits = 0;
        for (size_t i = 0; i < pairs.codes.size(); ++i)
            if (pairs.codes[i].find(kText) != std::string::npos ||
                pairs.names[i].find(kText) != std::string::npos)
                ++hits;
        benchmark::DoNotOptimize(hits);
    }
}

void BM_ContainsSearch(benchmark::State& state) {
    const Pairs& pairs = Data();
    std::vector<int> matches;
    for (auto _ : state) {
        matches.clear();
        codecombo::SearchMatches(matches, pairs.codes, pairs.names, kText, false);
        benchmark::DoNotOptimize(matches.data());
    }
}

BENCHMARK(BM_PlainFind);
BENCHMARK(BM_ContainsSearch);

} // namespace

int main(int argc, char** argv) {
    Data(); // built before timing starts
    return RunRatioBenchmarks(argc, argv, {{"BM_ContainsSearch", "BM_PlainFind", "Contains search / plain find", 2}});
}
