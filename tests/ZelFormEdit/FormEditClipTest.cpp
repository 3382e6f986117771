// Copy, cut and paste of controls through the frame's clip store, and listing the clip on a
// tab control's page.

#include "FormEditFixture.h"

#include "ZelFormEdit/ZelMainFrameEdit.h"

namespace {

class FormEditClipTest : public FormEditTest {
protected:
    CZelFormEdit& MakeRow(CDesignView* view = nullptr) {
        CZelFormEdit& form = MakeForm(view);
        form.SetPropA("RECT", "0,0,600,400");
        form.InitTracker();
        for (int i = 0; i < 2; ++i)
            form.CreateNewControl("ZelButton", CRect{20 + 100 * i, 20, 100 + 100 * i, 50});
        return form;
    }
    static void SelectOnly(CZelFormEdit& form, std::initializer_list<const char*> names) {
        form.DeSelectAll();
        for (const char* name : names)
            form.Select(form.GetControl(name));
    }
    static std::vector<std::string> Names(const std::vector<IZelControl*>& controls) {
        std::vector<std::string> names;
        for (IZelControl* control : controls)
            names.push_back(control->getName("NAME"));
        return names;
    }
    CZelMainFrameEdit& Store() { return dynamic_cast<CZelMainFrameEdit&>(*m_frame); }
};

TEST_F(FormEditClipTest, EveryPasteOfOneCopyLandsTenFurtherAndRenamesInTheSameForm) {
    CZelFormEdit& form = MakeRow();
    SelectOnly(form, {"ZelButton1", "ZelButton2"});
    form.GetControl("ZelButton1")->SetPropA("TEXT", "Buy");
    EXPECT_EQ(form.ControlCopy(), 1);
    EXPECT_EQ(*Store().GetClipControlsName(), (std::vector<std::string>{"ZelButton1", "ZelButton2"}));
    ASSERT_EQ(Store().GetClipControls()->size(), 2u);
    EXPECT_TRUE(Store().GetClipControls()->front().starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CONTROL"));

    m_view->messages.clear();
    EXPECT_EQ(form.ControlPaste(), 1);
    EXPECT_EQ(Names(*form.GetSelectedControls()), (std::vector<std::string>{"ZelButton3", "ZelButton4"}));
    EXPECT_EQ(Prop(form.GetControl("ZelButton3"), "RECT"), "30,30,110,60");
    EXPECT_EQ(Prop(form.GetControl("ZelButton3"), "TEXT"), "Buy");
    EXPECT_EQ(Prop(form.GetControl("ZelButton4"), "RECT"), "130,30,210,60");
    EXPECT_EQ(m_view->messages, std::vector<std::string>{"changed"}); // no snapshot asked for

    // Copying nothing keeps the clip: the next paste lands 20,20 from the originals.
    form.DeSelectAll();
    EXPECT_EQ(form.ControlCopy(), 0);
    EXPECT_EQ(form.ControlPaste(), 1);
    EXPECT_EQ(Prop(form.GetControl("ZelButton5"), "RECT"), "40,40,120,70");
    EXPECT_EQ(Prop(form.GetControl("ZelButton6"), "RECT"), "140,40,220,70");
    // Pasted controls are trackable and bound to the script like made ones.
    EXPECT_EQ(form.GetControlTracker().GetTrackable().size(), 6u);
    EXPECT_EQ(m_script.bound.back(), form.GetControl("ZelButton6"));
}

TEST_F(FormEditClipTest, CutThenPastePutsTheControlsBackUnderTheirNames) {
    CZelFormEdit& form = MakeRow();
    SelectOnly(form, {"ZelButton2", "ZelButton1"});
    m_view->messages.clear();
    EXPECT_EQ(form.ControlCut(), 1);
    EXPECT_EQ(form.GetControl("ZelButton1"), nullptr);
    EXPECT_TRUE(form.GetSelectedControls()->empty());
    EXPECT_EQ(m_view->messages, std::vector<std::string>{"changed"});

    EXPECT_EQ(form.ControlPaste(), 1);
    EXPECT_EQ(Prop(form.GetControl("ZelButton1"), "RECT"), "20,20,100,50");
    EXPECT_EQ(Prop(form.GetControl("ZelButton2"), "RECT"), "120,20,200,50");
    EXPECT_EQ(Names(*form.GetSelectedControls()), (std::vector<std::string>{"ZelButton2", "ZelButton1"}));
}

TEST_F(FormEditClipTest, AnotherFormOfTheFramePastesAndARunTimeFramesFormHasNoStore) {
    CZelFormEdit& form = MakeRow();
    SelectOnly(form, {"ZelButton2"});
    ASSERT_EQ(form.ControlCopy(), 1);
    CDesignView other;
    CZelFormEdit& second = MakeForm(&other);
    second.InitTracker();
    EXPECT_EQ(second.ControlPaste(), 1);
    EXPECT_EQ(Prop(second.GetControl("ZelButton2"), "RECT"), "130,30,210,60");

    // An editor form of the designer's run-time frame: no clip store, nothing happens.
    Frame runtime = MakeFrame("ZelMainFrameEx");
    ASSERT_NE(runtime, nullptr);
    CDesignView third;
    CZelFormEdit& outside = MakeForm(&third);
    outside.Init(runtime.get(), &m_script, nullptr, &m_frame->GetControlInfo());
    outside.InitTracker();
    outside.CreateNewControl("ZelButton", CRect{0, 0, 50, 20});
    EXPECT_EQ(outside.ControlCopy(), 0);
    EXPECT_EQ(outside.ControlPaste(), 0);
    EXPECT_EQ(outside.ControlCut(), 0);
    EXPECT_EQ(outside.OnPasteTab(), 0);
    EXPECT_NE(outside.GetControl("ZelButton1"), nullptr);
    EXPECT_EQ(outside.GetControl("ZelButton2"), nullptr);
    // Given back before their views and the run-time frame go.
    for (CZelFormEdit* made : {&second, &outside}) {
        std::erase(m_forms, made);
        m_frame->DestroyForm(made);
    }
}

TEST_F(FormEditClipTest, AClipWithoutTypeIsSkippedWithAMessageAndTheRestPasted) {
    CZelFormEdit& form = MakeRow();
    SelectOnly(form, {"ZelButton1"});
    ASSERT_EQ(form.ControlCopy(), 1);
    Store().GetClipControls()->insert(Store().GetClipControls()->begin(), "<CONTROL NAME='Lost'><RECT>1,1,9,9</RECT></CONTROL>");
    Store().GetClipControlsName()->insert(Store().GetClipControlsName()->begin(), "Lost");
    Store().GetClipRects().insert(Store().GetClipRects().begin(), CRect{1, 1, 9, 9});
    EXPECT_EQ(form.ControlPaste(), 1);
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"<control> tag require TYPE, NAME attribute"});
    EXPECT_EQ(form.GetControl("Lost"), nullptr);
    EXPECT_EQ(Names(*form.GetSelectedControls()), std::vector<std::string>{"ZelButton3"});
}

TEST_F(FormEditClipTest, APastedWindowedControlKeepsTheTabOrderAndAWindowlessOneStaysOut) {
    CZelFormEdit& form = MakeRow();
    form.CreateNewControl("ZelButton", CRect{20, 100, 100, 130});
    form.CreateNewControl("ZelButton", CRect{120, 100, 200, 130});
    form.CreateNewControl("ZelText", CRect{20, 200, 100, 230});
    const char* orders[] = {"1", "2", "5", "3"};
    for (int i = 0; i < 4; ++i)
        form.GetControl(("ZelButton" + std::to_string(i + 1)).c_str())->SetPropA("TABORDER", orders[i]);
    SelectOnly(form, {"ZelButton4", "ZelText1"});
    ASSERT_EQ(form.ControlCut(), 1);
    EXPECT_EQ(Names(form.GetTabOrder()), (std::vector<std::string>{"ZelButton1", "ZelButton2", "ZelButton3"}));
    ASSERT_EQ(form.ControlPaste(), 1);
    EXPECT_EQ(Names(form.GetTabOrder()),
              (std::vector<std::string>{"ZelButton1", "ZelButton2", "ZelButton4", "ZelButton3"}));
    EXPECT_NE(form.GetControl("ZelText1"), nullptr);
}

TEST_F(FormEditClipTest, PasteIntoTabListsTheClipNamesOnTheCurrentPage) {
    CZelFormEdit& form = MakeRow();
    form.CreateNewControl("ZelTabCtrl", CRect{20, 100, 300, 250});
    IZelControl* tab = form.GetControl("ZelTabCtrl1");
    tab->SetPropA("ITEM", "One^Two");
    tab->SetPropA("CURSEL", "1");
    SelectOnly(form, {"ZelButton1", "ZelButton2"});
    ASSERT_EQ(form.ControlCopy(), 1);

    EXPECT_EQ(form.OnPasteTab(), 0);
    SelectOnly(form, {"ZelButton1"});
    EXPECT_EQ(form.OnPasteTab(), 0);
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"Select Only One Tab Control", "Select Tab Control"}));

    SelectOnly(form, {"ZelTabCtrl1"});
    EXPECT_EQ(form.OnPasteTab(), 1);
    EXPECT_EQ(Prop(tab, "CTRLLIST"), "ZelButton1^ZelButton2");
    const std::string written = Written(form);
    EXPECT_NE(written.find("<CTRLLIST>1,ZelButton1</CTRLLIST>"), std::string::npos);
    EXPECT_NE(written.find("<CTRLLIST>1,ZelButton2</CTRLLIST>"), std::string::npos);
}

} // namespace
