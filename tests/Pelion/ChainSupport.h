#pragma once
// What the chain tests share: the installation laid into the broker's root, the headless
// environment of the programs, and waiting with the event loop running.

#include "DemoBrokerFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

// The shipped folders, the packed files, the built modules and the programs, laid into the
// broker's root (what --init wrote there stays). realMain: the main client itself, else the
// stand-in in its place.
inline void LayOutInstallation(const std::string& root, bool realMain = false) {
    const std::filesystem::path source = std::filesystem::path(ZEL_SOURCE_DIR) / "installation";
    const std::filesystem::path built = std::filesystem::path(ZEL_BINARY_DIR);
    for (const char* folder : {"Config", "Data", "Dlg", "Form", "Help", "Html", "Image"})
        std::filesystem::copy(source / folder, std::filesystem::path(root) / folder,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::skip_existing);
    for (const char* folder : {"Bin", "Log", "Request", "Temp/Down", "Temp/Del", "Data/UserDef"})
        std::filesystem::create_directories(std::filesystem::path(root) / folder);
    for (const char* folder : {"Data", "Request", "Form"})
        for (const auto& entry : std::filesystem::directory_iterator(built / "installation" / folder))
            if (entry.path().extension() == ".fgx")
                std::filesystem::copy_file(entry.path(),
                                           std::filesystem::path(root) / folder / entry.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
    for (const auto& entry : std::filesystem::directory_iterator(built / "Bin"))
        if (entry.path().extension() == ".so")
            std::filesystem::create_symlink(entry.path(),
                                            std::filesystem::path(root) / "Bin" / entry.path().filename());
    // Programs find their installation from their own path, so they are copied, not linked.
    for (const char* program : {"Pelion", "UpdateLauncher"})
        std::filesystem::copy_file(built / "Bin" / program, std::filesystem::path(root) / "Bin" / program);
    // The module the charts' indicator formulas import.
    std::filesystem::copy_file(built / "Bin" / "ZelAnalPy.py", std::filesystem::path(root) / "Bin" / "ZelAnalPy.py");
    std::filesystem::copy_file(built / "Bin" / (realMain ? "Main" : "MainStandIn"),
                               std::filesystem::path(root) / "Bin/Main");
}

inline QProcessEnvironment HeadlessEnvironment(const std::string& shots, const CDemoBrokerFixture& broker) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZEL_SCREENSHOT_DIR", QString::fromStdString(shots));
    env.insert("ZEL_DEMO_LOGIN", QString::fromStdString(broker.State() + "/demo-credentials.ini"));
    return env;
}

// The address-sanitized build runs the chain several times slower: its waits are three times as
// long, as its test limits are.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kChainWaitScale = 3;
#else
inline constexpr int kChainWaitScale = 1;
#endif

// True as soon as one check holds. The check is not asked again after it held: a value that
// moves on (a price that steps back) must not turn a met condition into a failure.
inline bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (done()) return true;
        if (timer.elapsed() >= qint64{ms} * kChainWaitScale) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

inline std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
