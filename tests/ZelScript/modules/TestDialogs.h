#pragma once
// The stand-in dialogs library of the script tests: what the dialogs are told and what they
// answer, shared with the test through ZelTestDialogs().

#include <map>
#include <string>
#include <vector>

struct CTestDialogs {
    bool create = true;                         // false: no dialog is made
    int modalResult = 1;                        // what DoModalDlg returns
    std::map<std::string, std::string> answers; // GetValueString replies by key
    bool replaceList = false;                   // the wizard hands back its own LIST
    std::vector<std::string> newList;
    std::vector<std::string> log;      // "create X", "set K=V", "ptr K", "modal", "destroy X"
    std::vector<std::string> listSeen; // the LIST given to the wizard, when run
    void* script = nullptr;            // what SCRIPT was given
    std::map<std::string, void*> pointers; // every pointer given, by key
    bool realPrompt = false;               // "ZelPromptDlg" comes from the real dialogs library
};

using PFN_ZelTestDialogs = CTestDialogs* (*)();
