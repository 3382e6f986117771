// A second process that starts the DDE plug-in: prints "serving" (and serves until killed),
// "failed" (a manager without the service) or "nothing" (another process serves).
#include "ZelDDEMgr.h"
#include "ZelDDEPlugIn.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    CZelDDEPlugIn plugIn(nullptr);
    plugIn.Init(nullptr, nullptr);
    plugIn.Start();
    CZelDDEMgr* mgr = plugIn.GetMgr();
    std::puts(!mgr ? "nothing" : mgr->GetServer().IsRegistered() ? "serving" : "failed");
    std::fflush(stdout);
    return mgr ? app.exec() : 0;
}
