// Every control type of the library driven as a form drives it: made through its factory,
// bound, read from its CONTROL element, named, created with the form's window as parent (or
// with none, before the form has a window), then refreshed at every update of the form.
#include "CtrlHarness.h"
#include "PromptRecorder.h"

#include <QWidget>

namespace {

std::string Boxes(const PromptRecorder& recorder) {
    std::string text;
    for (const PromptRecorder::Entry& entry : recorder.prompts)
        text += "[" + entry.text + "] ";
    return text;
}

TEST(FormDrive, EveryControlTypeIsCreatedAndRefreshedWithoutAMessageBox) {
    InstallFonts();
    for (const CCtrlFactoryEntry& entry : kZelCtrlsFactories) {
        if (entry.special) continue; // built on this library by the special controls
        const std::string type(entry.type);
        for (const bool withParent : {true, false}) {
            SCOPED_TRACE(type + (withParent ? " with a parent" : " without a parent"));
            PromptRecorder prompts;
            QWidget window;
            CVarFormDouble form;
            form.window = withParent ? &window : nullptr;
            form.AddVar("Q.VALUE", {"20240305"});
            CControlPtr control = MakeControl(type);
            ASSERT_TRUE(control);
            control->SetForm(&form);
            control->SetScript(nullptr);
            CXMLParser parser;
            ASSERT_TRUE(parser.loadXML("<CONTROL TYPE='" + type +
                                       "' NAME='Ctrl1'><RECT>10,10,170,60</RECT>"
                                       "<FORMVAR>Q.VALUE</FORMVAR></CONTROL>"));
            control->ReadData(parser.GetRoot().GetFirstChild());
            control->SetPropA("NAME", "Ctrl1");
            EXPECT_TRUE(control->CreateControl(1001, form.window));
            EXPECT_EQ(control->GetHwnd() == nullptr, control->IsWindowless());
            for (int refresh = 0; refresh < 3; ++refresh)
                control->Update();
            control->RealTimeUpdate();
            EXPECT_TRUE(prompts.prompts.empty()) << Boxes(prompts);
        }
    }
}

} // namespace
