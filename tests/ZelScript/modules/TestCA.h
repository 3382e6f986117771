#pragma once
// The stand-in certificate library of the script tests: its records, certificate mode and
// answers, and what it was asked, shared with the test through ZelTestCA().

#include "IZelCA.h"

#include <string>
#include <vector>

struct CTestCAState {
    // "I" and "S" honour the records' signing flags, "0" signs nothing, any other mode signs all.
    std::string mode = "I";
    IZelCA::CARecords records;
    int signStatus = 1;        // what Sign answers where the mode signs
    int checkResult = 0;       // CheckCAPasswd's answer for a known certificate ID
    bool acceptRecords = true; // whether ProcessCAInfo takes modes 2 to 4
    std::string signature;     // the block after the last Sign, until FreeSignature
    std::vector<std::string> log;
};

using PFN_ZelTestCA = CTestCAState* (*)();
