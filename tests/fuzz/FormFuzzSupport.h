#pragma once
// What the form harnesses share: an application, an installation whose Bin links the control,
// variable and form modules of the build, and the form main frame made from it.

#include "FuzzSupport.h"
#include "IZelMainFrame.h"

#include <QApplication>

extern "C" IZelMainFrame* CreateZelMainFrame();

namespace fuzz {

inline IZelMainFrame* MakeFormFrame() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    SilencePrompts();
    const std::filesystem::path root = MakeInstallation({"libZelCtrls.so", "libZelFormVar.so", "libZelForm.so",
                                                         "libZelCmpr.so"});
    for (const char* file : {"ZelControl.cfg", "ZelDefault.xml"})
        std::filesystem::copy_file(std::string(ZEL_SOURCE_DIR) + "/installation/Data/" + file,
                                   root / "Data" / file);
    IZelMainFrame* frame = CreateZelMainFrame();
    FUZZ_CHECK(frame);
    return frame;
}

} // namespace fuzz
