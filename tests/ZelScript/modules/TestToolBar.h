#pragma once
// The stand-in tool bars of the script tests: which bar was told what about accounts, shared
// with the test through ZelTestToolBars().

#include <string>
#include <vector>

struct CTestToolBars {
    std::vector<std::string> log; // "<bar> select <account>", "<bar> reload <f1>|<f2>|..."
};

using PFN_ZelTestToolBars = CTestToolBars* (*)();
