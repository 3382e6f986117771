#include "PelionApp.h"

#include "PelionDlg.h"

#include "winmsg/ProgramRunner.h"

bool CPelionApp::ParseCommandLine(const std::vector<std::string>& args) {
    if (args.size() != 3 || args[1] != "main") return false;
    m_bRerun = args[2] == "rerun" ? 1 : 0;
    return true;
}

void CPelionApp::InitInstance() {
    CPelionDlg dlg(*this);
    dlg.DoModal();
}

int CPelionApp::ExitInstance() {
    if (m_bUpdatePending) CProgramRunner::RunProgram("UpdateLauncher.exe", {"main", "rerun"});
    return 0;
}
