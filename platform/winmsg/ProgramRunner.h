#pragma once
// Starting the installation's programs: the program file in Bin and a list of arguments, handed
// to the program as they are, never through a shell. Secrets are never put on a command line
// (any user can read it); StartAndWait gives them to the program on its standard input.

#include "winmsg/WinMsgApi.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ZEL_WINMSG_API CProgramRunner {
public:
    // Start results, as the callers' message texts tell them apart.
    enum Result : int {
        OutOfResources = 0,
        FileNotFound = 2,
        PathNotFound = 3,
        BadFormat = 11,
        Started = 33,  // every value above 31 means the program started
    };

    // The file that a program's design name ("Pelion.exe") stands for: <Bin>/Pelion. Empty for a
    // name that is not a plain file name.
    static std::string ProgramPath(const std::string& designName, const std::string& binDir = {});
    // Starts the program without waiting for it.
    static int Start(const std::string& designName, const std::vector<std::string>& args,
                     const std::string& binDir = {});
    // Starts the program, writes input to its standard input and waits until it ends while the
    // event loop keeps running. exitCode receives its exit status (-1 when it crashed).
    static int StartAndWait(const std::string& designName, const std::vector<std::string>& args,
                            std::string_view input = {}, int* exitCode = nullptr, const std::string& binDir = {});
    // Ends the programs that StartAndWait waits for, so that a caller told to close is not held
    // up by them: SIGTERM at once, SIGKILL to those still running after graceMs. Their waits
    // return as for any end (exit code -1 for a killed program).
    static constexpr int kEndGraceMs = 5000;
    static void EndWaitedPrograms(int graceMs = kEndGraceMs);
    // Start, then a message box with the system's text when the start failed
    // ("The specified file was not found.", ...). Returns the start result.
    static int RunProgram(const std::string& designName, const std::vector<std::string>& args,
                          const std::string& caption = {}, uint32_t flags = 0);
    // The text shown for a start result; empty for a start and for results without one.
    static std::string ResultText(int result);
};
