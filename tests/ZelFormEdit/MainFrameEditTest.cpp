// The designer's form main frames: editor forms through the registry, designer dialogs through
// the dialogs library, the shared clip store, and the plain frame the designer can make too.
#include "FormEditFixture.h"

#include "IZelDialog.h"
#include "ZelFormEdit/ZelMainFrameEdit.h"

namespace {

using Texts = std::vector<std::string>;
using MainFrameEdit = DesignTree;

// Drives the frames that MakeFrame builds from the fixture's registry and libraries, and checks
// what forms, dialogs and clip lists they hand out. A test that drops a registry line or swaps a
// library does so before it makes the frame. Forms and dialogs go back through the frame that made
// them, except where the library's exports are called directly. Failures show up as null results
// and as texts in the fixture's prompt list, which is cleared after the frame is made wherever the
// exact list matters.
TEST_F(MainFrameEdit, MakesEditorFormsFromTheZelFormEditEntry) {
    Frame frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(dynamic_cast<CZelMainFrameEdit*>(frame.get()), nullptr);
    m_prompts.prompts.clear(); // the modules this tree leaves out

    IZelForm* form = frame->CreateForm();
    ASSERT_NE(form, nullptr);
    EXPECT_NE(dynamic_cast<CZelFormEdit*>(form), nullptr);
    // An editor form starts in edit mode 0, while a form of the plain frame reports -1.
    EXPECT_EQ(form->GetEditMode(), 0);
    frame->DestroyForm(form);
    EXPECT_TRUE(PromptTexts().empty());

    // The registry's pair as the designer's registry line names it.
    auto create = m_editLibrary.Function<IZelForm* (*)()>("CreateZelFormEdit");
    // Here the form is made and deleted through the two exports alone, with no frame involved.
    auto destroy = m_editLibrary.Function<void (*)(IZelForm*)>("DestroyZelFormEdit");
    ASSERT_TRUE(create && destroy);
    IZelForm* direct = create();
    EXPECT_EQ(direct->IsRunMode(), 0);
    destroy(direct);
    destroy(nullptr);
}

TEST_F(MainFrameEdit, WithoutTheZelFormEditEntryNoFormIsMade) {
    DropRegistryLine("ZelFormEdit");
    Frame frame = MakeFrame();
    m_prompts.prompts.clear();
    EXPECT_EQ(frame->CreateForm(), nullptr);
    EXPECT_EQ(PromptTexts(), Texts{"ZelFormEdit module can not find"});
    // Destroying looks for the module too, even for a null form, so the same message comes a
    // second time.
    frame->DestroyForm(nullptr);
    EXPECT_EQ(PromptTexts(), (Texts{"ZelFormEdit module can not find", "ZelFormEdit module can not find"}));
}

TEST_F(MainFrameEdit, WithoutTheDialogsLibraryTheFrameWorksWithoutDesignerDialogs) {
    RemoveLibrary("libZelMiscSetDlg.so");
    Frame frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    const Texts prompts = PromptTexts();
    // The text is searched for rather than compared as a whole list, since other modules may have
    // left prompts too. It names the .dll although the file removed is the .so.
    EXPECT_NE(std::find(prompts.begin(), prompts.end(), "ZelMiscSetDlg.dll can not Load"), prompts.end());
    for (const char* name : {"SelectFormVar", "TabItemListSet", "GridCellSetDlg", "ChartSetDlg"})
        EXPECT_EQ(frame->CreateSetDialog(name), nullptr) << name;
    frame->DestroySetDialog("SelectFormVar", nullptr);
    // Forms are made all the same.
    IZelForm* form = frame->CreateForm();
    ASSERT_NE(form, nullptr);
    frame->DestroyForm(form);
}

TEST_F(MainFrameEdit, DesignerDialogsComeFromTheLibraryByNameAndGoBackToIt) {
    // The test library takes the real one's file name, so the frame loads it without knowing the
    // difference.
    AddLibrary(std::string(ZEL_BINARY_DIR) + "/tests/modules/libZelFormEditTestSetDlg.so", "libZelMiscSetDlg.so");
    Frame frame = MakeFrame();
    // A second loader on the same library reaches the log that the frame's own calls write to.
    CModuleLoader library;
    ASSERT_TRUE(library.Load("ZelMiscSetDlg.dll"));
    auto log = library.Function<const char* (*)()>("TestSetDlgLog");
    ASSERT_NE(log, nullptr);
    // Cleared after the frame is made, so the log holds only what the loop below causes.
    library.Function<void (*)()>("TestSetDlgClearLog")();

    for (const char* name : {"TabItemListSet", "GridCellWidthDlg"}) {
        IZelDialog* dialog = frame->CreateSetDialog(name);
        ASSERT_NE(dialog, nullptr) << name;
        std::string made;
        // The dialog gives back the name it was made for, which shows that the name reached the
        // library unchanged.
        EXPECT_EQ(dialog->GetValueString("NAME", made), 1);
        EXPECT_EQ(made, name);
        frame->DestroySetDialog(name, dialog);
    }
    EXPECT_EQ(std::string(log()), "TabItemListSet,GridCellWidthDlg");
}

TEST_F(MainFrameEdit, FormsOfOneFrameShareItsClipStore) {
    Frame frame = MakeFrame();
    std::vector<std::string>* texts = frame->GetClipControls();
    std::vector<std::string>* names = frame->GetClipControlsName();
    ASSERT_NE(texts, nullptr);
    ASSERT_NE(names, nullptr);
    // Texts and names are two separate lists, so a push to one must not show in the other.
    EXPECT_NE(texts, names);
    EXPECT_TRUE(texts->empty());

    IZelForm* first = frame->CreateForm();
    IZelForm* second = frame->CreateForm();
    // Init gives the form its frame, and GetZelMainFrame below relies on that.
    first->Init(frame.get(), nullptr, nullptr, &frame->GetControlInfo());
    second->Init(frame.get(), nullptr, nullptr, &frame->GetControlInfo());
    first->GetZelMainFrame()->GetClipControls()->push_back("<CONTROL TYPE=\"ZelButton\"/>");
    first->GetZelMainFrame()->GetClipControlsName()->push_back("ZelButton1");
    // What was pushed through the first form is read through the second, so both reach one store,
    // held by the frame.
    EXPECT_EQ(*second->GetZelMainFrame()->GetClipControls(), Texts{"<CONTROL TYPE=\"ZelButton\"/>"});
    EXPECT_EQ(*second->GetZelMainFrame()->GetClipControlsName(), Texts{"ZelButton1"});
    frame->DestroyForm(first);
    frame->DestroyForm(second);
}

TEST_F(MainFrameEdit, ThePlainFrameMakesRunTimeFormsAndHasNoDesignerParts) {
    // With the library present, the null dialog below comes from the kind of frame and not from a
    // failed load.
    AddLibrary(std::string(ZEL_BINARY_DIR) + "/tests/modules/libZelFormEditTestSetDlg.so", "libZelMiscSetDlg.so");
    Frame frame = MakeFrame("ZelMainFrameEx");
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(dynamic_cast<CZelMainFrameEx*>(frame.get()), nullptr);
    EXPECT_EQ(frame->GetClipControls(), nullptr);
    EXPECT_EQ(frame->GetClipControlsName(), nullptr);
    EXPECT_EQ(frame->CreateSetDialog("TabItemListSet"), nullptr);
    IZelForm* form = frame->CreateForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetEditMode(), -1);
    EXPECT_EQ(form->IsRunMode(), 1);
    frame->DestroyForm(form);
}

TEST_F(MainFrameEdit, EitherDestroyExportDeletesEitherKindAndIgnoresNull) {
    auto create = m_editLibrary.Function<IZelMainFrame* (*)()>("CreateZelMainFrame");
    auto createEx = m_editLibrary.Function<IZelMainFrame* (*)()>("CreateZelMainFrameEx");
    auto destroy = m_editLibrary.Function<void (*)(IZelMainFrame*)>("DestroyZelMainFrame");
    auto destroyEx = m_editLibrary.Function<void (*)(IZelMainFrame*)>("DestroyZelMainFrameEx");
    ASSERT_TRUE(create && createEx && destroy && destroyEx);
    destroy(nullptr);
    destroyEx(nullptr);
    // The sanitizer build reports a frame that either export failed to delete.
    destroyEx(create());
    destroyEx(createEx());
    // The crossed pair in the other direction: a frame from the Ex export, deleted by the plain
    // one.
    destroy(createEx());
}

} // namespace
