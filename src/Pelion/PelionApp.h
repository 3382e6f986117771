#pragma once
// The communications program's application object: the command line, the one dialog whose life
// is the process's life, and the update restart at exit.

#include <string>
#include <vector>

class CPelionApp {
public:
    // Only "main run" or "main rerun" (any second word but "rerun" is a normal start) starts the
    // process; every other command line ends it at once. Sets the re-run flag.
    bool ParseCommandLine(const std::vector<std::string>& args);
    // Runs the dialog until it ends. Needs a QApplication.
    void InitInstance();
    // Starts the update launcher with "main rerun" when an update is pending; the exit code.
    int ExitInstance();

    int m_bRerun = 0;
    // Set by the login sequence when the downloaded files need the programs restarted.
    int m_bUpdatePending = 0;
};
