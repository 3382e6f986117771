// ZelDesigner, the form designer: the forms of the installation it runs from (<root>/Bin) edited
// in the designer's form main frame, found through the ZelFormEdit library.
#include "DesignerWindow.h"

#include "IZelMainFrame.h"
#include "ZelCommon/paint/FontAlias.h"
#include "ZelCommon/system/ModuleLoader.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/system/Screenshots.h"
#include "ZelCommon/system/TermSignal.h"
#include "ZelPromptBox/PromptBox.h"
#include "ZelScript/ZelScriptExports.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <unistd.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CFontAlias::Install();
    CPromptBox::Install();
    CScreenshots::Install();

    // The designer's frame has the same export names as the run-time one: it is taken from
    // this library's handle.
    CModuleLoader library;
    if (!library.Load("ZelFormEdit.dll")) {
        CPrompt::Show("ZelFormEdit.dll can not Load");
        return 1;
    }
    auto create = library.Function<IZelMainFrame* (*)()>("CreateZelMainFrame");
    auto destroy = library.Function<void (*)(IZelMainFrame*)>("DestroyZelMainFrame");
    IZelMainFrame* frame = create && destroy ? create() : nullptr;
    if (!frame) {
        CPrompt::Show("ZelMainFrame can not create");
        return 1;
    }
    ZelScriptInitPython();
    {
        CDesignerWindow window(frame);
        CTermSignal::Install([&window] { window.close(); });
        for (int i = 1; i < argc; ++i)
            window.OpenForm(argv[i]);
        window.resize(1280, 800);
        window.show();
        QApplication::exec();
    }
    destroy(frame);
    // A script's thread that does not end leaves the interpreter running: nothing may wait on it.
    if (!ZelScriptFinalizePython()) {
        std::fflush(nullptr);
        ::_exit(0);
    }
    return 0;
}
