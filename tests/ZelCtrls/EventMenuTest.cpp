#include "ControlDoubles.h"
#include "PromptRecorder.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

TEST(ControlEvent, IdsStartAt100AndFireOnlyWithAFunction) {
    CTestCtrl control;
    std::vector<std::string> names;
    const CEventMap& events = control.GetEventMap(names);
    ASSERT_EQ(names, (std::vector<std::string>{"CLICK", "SELCHANGE"}));
    EXPECT_EQ(events.at("CLICK")->m_nID, 100);
    EXPECT_EQ(events.at("SELCHANGE")->m_nID, 101);
    EXPECT_EQ(events.at("SELCHANGE")->m_strSignature, "(strData)");

    // No engine, or no function named for the event: nothing runs.
    control.FireEvent("CLICK", "");
    CScriptRecorder script;
    control.SetScript(&script);
    control.FireEvent("CLICK", "");
    EXPECT_TRUE(script.calls.empty());

    CXMLParser parser;
    ASSERT_TRUE(parser.loadXML("<CONTROL><EVENT NAME='CLICK'>OnClick</EVENT>"
                               "<EVENT NAME='SELCHANGE'>OnSel</EVENT></CONTROL>"));
    control.ReadData(parser.GetRoot().GetFirstChild());
    control.FireEvent("CLICK", "");
    control.FireEvent("SELCHANGE", "2330,\xA5\x78\xBF\x6E");
    control.FireEvent("NOSUCH", "x");
    ASSERT_EQ(script.calls.size(), 2u);
    EXPECT_EQ(script.calls[0].first, "OnClick");
    EXPECT_TRUE(script.calls[0].second.empty());
    EXPECT_EQ(script.calls[1].first, "OnSel");
    EXPECT_EQ(script.calls[1].second, (std::vector<std::string>{"2330", "\xA5\x78\xBF\x6E"}));
}

TEST(ControlEvent, ArgumentTextSplitsAtEveryComma) {
    using V = std::vector<std::string>;
    EXPECT_EQ(zel::SplitScriptArgs(""), V{});
    EXPECT_EQ(zel::SplitScriptArgs("a"), V{"a"});
    EXPECT_EQ(zel::SplitScriptArgs("a,b"), (V{"a", "b"}));
    EXPECT_EQ(zel::SplitScriptArgs("a,,b,"), (V{"a", "", "b", ""}));
    // Quotes are data, never syntax.
    EXPECT_EQ(zel::SplitScriptArgs("x'),os.system('y"), (V{"x')", "os.system('y"}));
}

TEST(ControlEvent, NoEventFlagWithoutEvents) {
    CFormViewDouble control; // registers no events
    control.SetAttrFlag(PT_EVENT, "CLICK", true);
    for (const char* name : {"NAME", "SHOW", "DISDRAW"})
        control.SetAttrFlag(PT_BOOL, name, true);
    const CAttrCheck& flags = *control.GetAttrFlag();
    for (int bit = 15; bit < 256; ++bit)
        EXPECT_FALSE(flags.HasAttr(bit)) << bit;
    EXPECT_TRUE(flags.HasAttr(0) && flags.HasAttr(1) && flags.HasAttr(14));
    control.SetAttrFlag(PT_BOOL, "SHOW", false);
    EXPECT_FALSE(flags.HasAttr(1));
}

// What a menu shows: "-" for a separator, "text=id" for an item, "text{...}" for a popup.
std::string Describe(const QMenu& menu) {
    std::string out;
    for (QAction* action : menu.actions()) {
        if (!out.empty()) out += ' ';
        if (action->isSeparator())
            out += '-';
        else if (action->menu())
            out += action->text().toStdString() + "{" + Describe(*action->menu()) + "}";
        else
            out += action->text().toStdString() + "=" + std::to_string(action->data().toInt());
    }
    return out;
}

struct CMenuCtrl : CTestCtrl {
    void Add(const std::string& key, const std::string& text, int mode, int command) {
        AddRMenu(m_mapRMenu, key, text, mode, command);
    }
};

TEST(ControlRMenu, PopupsItemsAndTheSeparatorBeforeModeTwo) {
    struct Case {
        const char* title;
        std::vector<std::tuple<std::string, std::string, int, int>> entries;
        int mode;
        const char* menu;
    };
    const Case cases[] = {
        {"popup then item",
         {{"+Cell Menu", "Cell", 0, 0},
          {"-MergeCells", "Merge", 0, 1},
          {"-UnMergeCells", "Unmerge", 0, 2},
          {"Copy", "Copy", 0, 3}},
         0,
         "Cell{Merge=10101 Unmerge=10102} Copy=10103"},
        {"one separator before the first mode-2 entry",
         {{"A", "A", 0, 1}, {"B", "B", 2, 2}, {"C", "C", 2, 3}},
         0,
         "A=10101 - B=10102 C=10103"},
        {"mode-2 entry first gets none",
         {{"B", "B", 2, 2}, {"A", "A", 0, 1}, {"C", "C", 2, 3}},
         0,
         "B=10102 A=10101 C=10103"},
        {"popup at the end closes there; popup members are not filtered",
         {{"A", "A", 1, 1},
          {"+P", "P", 1, 0},
          {"-X", "X", 0, 7},
          {"-SEPARATOR", "", 0, 0},
          {"-Y", "Y", 1, 8}},
         1,
         "A=10101 P{X=10107 - Y=10108}"},
        {"other modes are left out",
         {{"A", "A", 0, 1}, {"D", "Design", 1, 2}, {"SEPARATOR", "", 0, 0}, {"E", "E", 0, 3}},
         0,
         "A=10101 - E=10103"},
    };
    for (const Case& c : cases) {
        CMenuCtrl control;
        for (const auto& [key, text, mode, command] : c.entries)
            control.Add(key, text, mode, command);
        QMenu menu;
        control.MakeupRMenu(&menu, {}, c.mode);
        EXPECT_EQ(Describe(menu), c.menu) << c.title;
    }
}

TEST(ControlRMenu, RepeatedKeysAreReportedSeparatorsAreNot) {
    PromptRecorder prompts;
    CMenuCtrl control;
    control.Add("SEPARATOR", "", 0, 0);
    control.Add("SEPARATOR", "", 0, 0);
    control.Add("Copy", "Copy", 0, 1);
    control.Add("Copy", "Copy all", 0, 2);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].text, "samemenu : Copy");
    QMenu menu;
    control.MakeupRMenu(&menu, {}, 0);
    // The new entry replaced the old one under its key, which is listed twice.
    EXPECT_EQ(Describe(menu), "- - Copy all=10102 Copy all=10102");
}

// A windowed control that relies on the base for creation and refresh.
class CBareWndCtrl : public CTestCtrl {
public:
    bool IsWindowless() const override { return false; }
};

TEST(ControlBase, OperationsLeftToControlsSayWhichClassMissesThem) {
    PromptRecorder prompts;
    CZelControl base;
    EXPECT_EQ(base.GetControlClass(), "Blank Class");
    CBareWndCtrl control;
    EXPECT_FALSE(control.CreateControl(3000, nullptr));
    control.CZelControl::InitControl({});
    control.ReadDefaultValue({});
    control.CZelControl::Update();
    ASSERT_EQ(prompts.prompts.size(), 4u);
    EXPECT_EQ(prompts.prompts[0].text, "ZelTestCtrl: Can not Create control");
    EXPECT_EQ(prompts.prompts[1].text, "ZelTestCtrlYou must redefine InitControl Function");
    EXPECT_EQ(prompts.prompts[2].text, "ZelTestCtrlYou must redefine ReadDefaultValue Function");
    EXPECT_EQ(prompts.prompts[3].text, "ZelTestCtrlYou must redefine Update Function");
}

// A windowless control is created without a window (it draws into its parent) and has
// nothing to refresh unless it binds something.
TEST(ControlBase, WindowlessControlIsCreatedWithoutAWindow) {
    PromptRecorder prompts;
    CTestCtrl control;
    QWidget form;
    EXPECT_TRUE(control.CreateControl(3000, &form));
    EXPECT_TRUE(control.CreateControl(3001, nullptr));
    EXPECT_EQ(control.GetHwnd(), nullptr);
    control.CZelControl::Update();
    EXPECT_TRUE(prompts.prompts.empty());
}

} // namespace
