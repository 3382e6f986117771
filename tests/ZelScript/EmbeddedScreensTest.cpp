// Screens inside screens: the sub-form control and the dynamic tab form control on a host
// screen loaded from its file, their embedded screens made by the frame from packed files of the
// frame's menu, with their own engines, and clicked, switched, refreshed and closed as a user
// and the host's scripts do.

#include "ChildWait.h"
#include "EmbedFrame.h"
#include "FormApiFixture.h"
#include "ZelCommon/script/HandleRegistry.h"
#include "ZelCtrls/embed/ZelDynTabFormCtrl.h"
#include "ZelCtrls/embed/ZelFormCtrl.h"
#include "ZelCtrls/embed/ZelFormWnd.h"
#include "IZelFormVar.h"

#include <QApplication>
#include <QMouseEvent>

#include <sstream>

namespace {

// A user's click on a tab of a strip.
void ClickTab(CZelTabCtrl& strip, int index) {
    QWidget* window = strip.GetHwnd();
    ASSERT_NE(window, nullptr);
    const std::vector<QRect> tabs = strip.TabRects();
    ASSERT_LT(index, static_cast<int>(tabs.size()));
    const QPointF at = tabs[static_cast<size_t>(index)].center();
    QMouseEvent press(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(window, &press);
}

std::string Prop(IZelControl& control, const std::string& name) {
    std::string value = "<none>";
    control.GetPropA(name, value);
    return value;
}

} // namespace

class EmbeddedScreensTest : public FormApiTest {
protected:
    void SetUp() override {
        FormApiTest::SetUp();
        std::filesystem::create_directories(Root() / "Form");
        AddScreen("E001", "Quotes", "E1", "0,250,240,200");
        AddScreen("E002", "Orders", "E2", "0,210,230,250");
    }

    // A screen of the menu in a packed file, as a running screen reads it: an edit, a grid that
    // lists the drops it receives, and a script that counts its load events and keys and keeps the
    // arguments each load found.
    void AddScreen(const std::string& code, const std::string& name, const std::string& mark,
                   const std::string& backColor) {
        std::ostringstream xml;
        xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FORM NAME=\"S" << code << "\" CODE=\"" << code
            << "\"><RECT>0,0,200,120</RECT><BACKCOLOR>" << backColor
            << "</BACKCOLOR><EVENT NAME=\"ONLOAD\">OnLoad</EVENT>"
               "<EVENT NAME=\"ONVKKEYDOWN\">OnKey</EVENT>"
               "<CONTROL TYPE=\"ZelEdit\" NAME=\"ZelEdit1\"><RECT>10,10,150,34</RECT><TEXT>"
            << mark
            << "</TEXT></CONTROL>"
               "<CONTROL TYPE=\"ZelGridCtrl\" NAME=\"Grid1\"><RECT>10,44,150,70</RECT></CONTROL>"
               "<SCRIPT><SOURCE><![CDATA[\nmark = '"
            << mark
            << "'\nloads = 0\nkeys = []\ndef OnLoad():\n    global loads, args\n    loads += 1\n"
               "    args = GetFormArg()\n"
               "def OnKey(code):\n    keys.append(code)\n]]></SOURCE><BINARY></BINARY></SCRIPT>"
               "</FORM>\n";
        ASSERT_TRUE(m_frame.AddScreen(Root() / "Form", code, name, xml.str()));
    }

    // The host screen, made as a screen view makes it, its frame the recording one.
    Screen OpenHost(const std::string& controls, const std::string& script = "") {
        Screen screen{s_frame->CreateForm(), s_frame->CreateZelScript()};
        screen.form->Init(&m_frame, screen.script, nullptr, &s_frame->GetControlInfo());
        screen.form->SetFormWindow(m_host.get());
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FORM NAME=\"Host\" CODE=\"H001\">"
                           "<RECT>0,0,400,300</RECT>" +
                           controls + "<SCRIPT><SOURCE><![CDATA[\n" + kProbes + script +
                           "\n]]></SOURCE><BINARY></BINARY></SCRIPT>\n</FORM>\n";
        screen.form->Load(text);
        m_screens.push_back(screen);
        return screen;
    }
    template <class T> static T& Control(const Screen& screen, const char* name) {
        auto* control = dynamic_cast<T*>(screen.form->GetControl(name));
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }
    static std::string Code(IZelForm* form) { return form ? form->GetFormCode() : "<none>"; }
    static std::string ScriptGlobal(IZelForm* form, const char* name) {
        return form ? Global(form->GetFormScript(), name) : "<none>";
    }
    // The host screen and every screen it holds go back; nothing the frame made stays.
    void CloseAndCount(const Screen& host) {
        Close(host);
        EXPECT_EQ(m_frame.LiveForms(), 0);
        EXPECT_EQ(m_frame.LiveScripts(), 0);
    }

    CRecordingFrame m_frame{*s_frame};
};

TEST_F(EmbeddedScreensTest, SubFormShowsTheChosenScreenAndReachesItsControlsAndEngine) {
    Screen host = OpenHost("<CONTROL TYPE=\"ZelFormCtrl\" NAME=\"Sub\"><RECT>10,10,310,210</RECT>"
                           "<FORMTRLIST>0,E001^1,E002</FORMTRLIST></CONTROL>");
    auto& sub = Control<CZelFormCtrl>(host, "Sub");
    IZelForm* shown = sub.GetControlsForm();
    ASSERT_EQ(Code(shown), "E001");
    EXPECT_EQ(sub.GetTabStrip().GetLabels(), (std::vector<std::string>{"Quotes", "Orders"}));
    // Inside the one-pixel border and below the strip, and the screen grown to that size.
    const int strip = sub.GetTabStrip().GetStripHeight();
    EXPECT_EQ(sub.GetScreenHost()->geometry(), QRect(1, 1 + strip, 298, 198 - strip));
    EXPECT_EQ(shown->AsIZelControl()->getWidth("WIDTH"), 298);
    EXPECT_EQ(shown->AsIZelControl()->getHeight("HEIGHT"), 198 - strip);
    EXPECT_EQ(ScriptGlobal(shown, "loads"), "1");

    // FORM.<control>.<property> reaches the embedded screen's control.
    EXPECT_TRUE(sub.SetPropA("FORM.ZelEdit1.TEXT", "2330"));
    EXPECT_EQ(Prop(sub, "FORM.ZelEdit1.TEXT"), "2330");
    EXPECT_EQ(Prop(*shown->GetControl("ZelEdit1"), "TEXT"), "2330");
    std::string value = "kept";
    EXPECT_FALSE(sub.GetPropA("FORM.Ghost.TEXT", value));
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"Ghost : cannot find control"});
    // The host's script reaches the embedded engine through the control's handle of the form.
    EXPECT_EQ(Probe(host, "GetFormCtrlVM('Sub').mark"), "'E1'");
    const auto firstHandle = static_cast<uint32_t>(std::stoul(Prop(sub, "CHILDFORM")));
    EXPECT_EQ(CHandleRegistry::Instance().Lookup(firstHandle), shown);

    // The host's zoom reaches the shown screen, and a screen loaded later starts at it.
    host.form->AsIZelControl()->FontOffsetChange(2);
    EXPECT_EQ(Prop(*shown->AsIZelControl(), "FONTOFFSET"), "2");

    // The user picks the second tab: the first screen goes, its handle finds nothing any more.
    ClickTab(sub.GetTabStrip(), 1);
    EXPECT_EQ(Code(sub.GetControlsForm()), "E002");
    EXPECT_EQ(Prop(*sub.GetControlsForm()->AsIZelControl(), "FONTOFFSET"), "2");
    EXPECT_EQ(CHandleRegistry::Instance().Lookup(firstHandle), nullptr);
    EXPECT_EQ(Probe(host, "GetFormCtrlVM('Sub').mark"), "'E2'");
    EXPECT_EQ(m_frame.LiveForms(), 1);
    EXPECT_EQ(m_frame.LiveScripts(), 1);

    // CURSEL: the same item refreshes the screen, another loads it, out of range is refused.
    EXPECT_TRUE(sub.SetPropA("CURSEL", "1"));
    EXPECT_EQ(ScriptGlobal(sub.GetControlsForm(), "loads"), "2");
    for (const char* refused : {"2", "-1"}) {
        sub.SetPropA("CURSEL", refused);
        EXPECT_EQ(Prop(sub, "CURSEL"), "1") << refused;
    }
    EXPECT_TRUE(sub.SetPropA("CURSEL", "0"));
    EXPECT_EQ(Code(sub.GetControlsForm()), "E001");
    EXPECT_EQ(sub.GetTabStrip().getCurSel("CURSEL"), 0);

    SaveGalleryWidget("EmbedSubFormTabs", *sub.GetHwnd());
    CloseAndCount(host);
    EXPECT_EQ(m_frame.formsMade, 3);
}

// A packed screen of UTF-8 whose script names a class and a variable in Chinese, opened as every
// screen is: its script compiles and the names work as they read.
TEST_F(EmbeddedScreensTest, ChineseNamesInAPackedScreensScriptCompile) {
    ASSERT_TRUE(m_frame.AddScreen(Root() / "Form", "E003", "Names",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FORM NAME=\"SE003\" CODE=\"E003\">"
                                  "<RECT>0,0,200,120</RECT><SCRIPT><SOURCE><![CDATA[\nclass 物件:\n    名稱 = '報價'\n"
                                  "價格 = 物件.名稱\n]]></SOURCE><BINARY></BINARY></SCRIPT></FORM>\n"));
    Screen host = OpenHost("<CONTROL TYPE=\"ZelFormCtrl\" NAME=\"Sub\"><RECT>10,10,310,210</RECT>"
                           "<FORMTRLIST>0,E003</FORMTRLIST></CONTROL>");
    auto& sub = Control<CZelFormCtrl>(host, "Sub");
    ASSERT_EQ(Code(sub.GetControlsForm()), "E003");
    EXPECT_EQ(ScriptGlobal(sub.GetControlsForm(), "價格"), "報價");
    CloseAndCount(host);
}

TEST_F(EmbeddedScreensTest, SubFormOpensOnTheSelectionItsFileSaved) {
    // The designer writes CURSEL before the list it selects from.
    Screen host = OpenHost("<CONTROL TYPE=\"ZelFormCtrl\" NAME=\"Sub\"><RECT>10,10,310,210</RECT>"
                           "<CURSEL>1</CURSEL><FORMTRLIST>0,E001^1,E002</FORMTRLIST></CONTROL>");
    auto& sub = Control<CZelFormCtrl>(host, "Sub");
    EXPECT_EQ(Prop(sub, "CURSEL"), "1");
    EXPECT_EQ(Code(sub.GetControlsForm()), "E002");
    EXPECT_EQ(sub.GetTabStrip().getCurSel("CURSEL"), 1);
    // Once the list is read, a selection past its end is refused as before.
    sub.SetPropA("CURSEL", "5");
    sub.SetPropA("FORMTRLIST", "0,E001^1,E002^2,E001^3,E002^4,E001^5,E002");
    EXPECT_EQ(Prop(sub, "CURSEL"), "1");
    CloseAndCount(host);
}

TEST_F(EmbeddedScreensTest, SubFormListKeepsOnlyScreensTheUserMayOpen) {
    m_frame.menu.Add("0101", "A");
    m_frame.menu.Add("0102", "B");
    m_frame.menu.forbidden = {"E002"};
    Screen host = OpenHost("<CONTROL TYPE=\"ZelFormCtrl\" NAME=\"Sub\"><RECT>0,0,300,200</RECT><TABCTRL>0</TABCTRL>"
                           "<FORMTRLIST>0,E002^1,E001</FORMTRLIST></CONTROL>");
    auto& sub = Control<CZelFormCtrl>(host, "Sub");
    EXPECT_EQ(Prop(sub, "FORMTRLIST"), "1,E001");
    EXPECT_EQ(Code(sub.GetControlsForm()), "E001");
    // Without the strip the screen starts at the top inside the border.
    EXPECT_TRUE(sub.GetTabStrip().GetHwnd()->geometry().isEmpty());
    EXPECT_EQ(sub.GetScreenHost()->geometry(), QRect(1, 1, 298, 198));

    const struct {
        const char* list;
        const char* reads;
    } lists[] = {
        {"0101^7,0102", "0,0101^7,0102"},         // a part without a comma is all code, id 0
        {"0,E002^1,Ghost^2,0101", "2,0101"},      // forbidden and unknown codes are dropped
        {"3,0102^^", "3,0102"},                   // empty parts too
    };
    for (const auto& c : lists) {
        sub.SetPropA("FORMTRLIST", c.list);
        EXPECT_EQ(Prop(sub, "FORMTRLIST"), c.reads) << c.list;
    }

    // CURSEL is not adjusted when the list shrinks: past the end nothing loads.
    m_frame.menu.forbidden.clear();
    sub.SetPropA("FORMTRLIST", "0,E001^1,E002");
    sub.SetPropA("CURSEL", "1");
    EXPECT_EQ(Code(sub.GetControlsForm()), "E002");
    m_frame.menu.forbidden = {"E001"};
    sub.SetPropA("FORMTRLIST", "0,E001^1,E002");
    EXPECT_EQ(Prop(sub, "CURSEL"), "1");
    sub.SetPropA("TABCTRL", "1"); // the window is made again
    EXPECT_EQ(sub.GetControlsForm(), nullptr);
    EXPECT_EQ(Prop(sub, "CHILDFORM"), "0");
    EXPECT_EQ(Probe(host, "GetFormCtrlVM('Sub')"), "None");
    EXPECT_EQ(sub.GetTabStrip().GetLabels(), std::vector<std::string>{"Orders"});
    CloseAndCount(host);
}

TEST_F(EmbeddedScreensTest, ADropReachesTheEmbeddedScreenOncePerCode) {
    Screen host = OpenHost("<CONTROL TYPE=\"ZelFormCtrl\" NAME=\"Sub\"><RECT>0,0,300,200</RECT>"
                           "<FORMTRLIST>0,E001</FORMTRLIST></CONTROL>");
    auto& sub = Control<CZelFormCtrl>(host, "Sub");
    IZelForm* shown = sub.GetControlsForm();
    ASSERT_NE(shown, nullptr);
    for (const char* code : {"2330", "2330", "2317"}) {
        // Dropped away from every control: the host form hands it to all its drop targets.
        CDndData data;
        data.m_strData1 = code;
        data.m_ptDrop = CPoint{-1000, -1000};
        host.form->WindowProc(UM_CTRL_DROP_DATA, 0, reinterpret_cast<int64_t>(&data));
        QApplication::processEvents();
    }
    // The code went to the screen with an Enter after it, the repeated one not at all.
    EXPECT_EQ(Prop(*shown->GetControl("Grid1"), "DROPS"), "2330;2317;");
    EXPECT_EQ(ScriptGlobal(shown, "keys"), "['13', '13']");
    CloseAndCount(host);
}

TEST_F(EmbeddedScreensTest, DynamicTabsAreMadeFromTheCloneText) {
    const struct {
        const char* clone;
        int count;
        std::vector<std::string> names;
    } cases[] = {
        {"E001", 0, {}},
        {"E001", 3, {"1", "2", "3"}},
        {"E001,Quotes^E002,Orders", 0, {"Quotes", "Orders"}},
        {"E001^E002,Orders", 0, {"1", "Orders"}},
        {"E002,Orders,Extra^E001", 0, {"Orders", "1"}}, // a third part is not read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.clone) + " x" + std::to_string(c.count));
        Screen host = OpenHost("<CONTROL TYPE=\"ZelDynTabFormCtrl\" NAME=\"Tabs\"><RECT>0,0,300,200</RECT><CLONE>" +
                               std::string(c.clone) + "</CLONE><CLONENUM>" + std::to_string(c.count) +
                               "</CLONENUM></CONTROL>");
        auto& tabs = Control<CZelDynTabFormCtrl>(host, "Tabs");
        EXPECT_EQ(tabs.GetTabNames(), c.names);
        EXPECT_EQ(tabs.GetTabStrip().GetLabels(), c.names);
        if (c.names.empty()) {
            EXPECT_EQ(Prop(tabs, "CURSELNAME"), "");
            EXPECT_EQ(Prop(tabs, "CHILDFORM"), "0");
            const QImage image = tabs.GetHwnd()->grab().toImage();
            EXPECT_EQ(image.pixelColor(150, 100), QColor(Qt::black));
        } else {
            // Only the first is loaded and shown.
            EXPECT_EQ(Prop(tabs, "CURSEL"), "0");
            EXPECT_NE(tabs.GetControlsFormAt(0), nullptr);
            for (size_t i = 1; i < c.names.size(); ++i)
                EXPECT_EQ(tabs.GetControlsFormAt(static_cast<int>(i)), nullptr) << i;
            EXPECT_EQ(m_frame.LiveForms(), 1);
        }
        if (c.count == 3) SaveGalleryWidget("EmbedDynTabs", *tabs.GetHwnd());
        CloseAndCount(host);
    }
}

TEST_F(EmbeddedScreensTest, ScriptsOpenRenameAndCloseTabs) {
    Screen host = OpenHost("<CONTROL TYPE=\"ZelDynTabFormCtrl\" NAME=\"Tabs\"><RECT>0,0,300,200</RECT>"
                           "<CLONE>E001</CLONE><CLONENUM>3</CLONENUM></CONTROL>");
    auto& tabs = Control<CZelDynTabFormCtrl>(host, "Tabs");
    using Names = std::vector<std::string>;
    const struct {
        const char* method;
        const char* argument;
        Names names;
        const char* current;
    } steps[] = {
        {"DELCLONE", "1", {"1", "3"}, "3"},                    // the next tab takes the closed one's place
        {"ADDCLONE", "", {"1", "3", "2"}, "3"},                // the first free number, not selected
        {"DELCLONE", "2", {"1", "3"}, "1"},                    // the last closed: the first is current
        {"DELCLONE", "0", {"1", "3"}, "1"},                    // "1" is not closed
        {"DELCLONE", "7", {"1", "3"}, "1"},                    // nor what is not there
        {"SELECTGRP", "Orders", {"1", "3", "Orders"}, "1"},    // opened, not selected
        {"SELECTGRP", "Orders", {"1", "3", "Orders"}, "Orders"},
        {"CHANGEGRP", "3,Orders", {"1", "3", "Orders"}, "Orders"}, // a name in use is refused
        {"CHANGEGRP", "1,Main", {"Main", "3", "Orders"}, "Orders"},
        {"DELCLONE", "0", {"3", "Orders"}, "3"},               // renamed, the first tab may close
        {"CLEARALLTAB", "", {"3"}, "3"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.method) + " " + step.argument);
        EXPECT_TRUE(tabs.ExecProp(step.method, step.argument));
        EXPECT_EQ(tabs.GetTabNames(), step.names);
        EXPECT_EQ(tabs.GetTabStrip().GetLabels(), step.names);
        EXPECT_EQ(Prop(tabs, "CURSELNAME"), step.current);
        // The current tab is shown, and loaded tabs are the only forms alive.
        EXPECT_NE(tabs.GetControlsForm(), nullptr);
        int loaded = 0;
        for (int i = 0; i < static_cast<int>(step.names.size()); ++i)
            loaded += tabs.GetControlsFormAt(i) != nullptr;
        EXPECT_EQ(m_frame.LiveForms(), loaded);
        if (step.method == std::string("SELECTGRP")) {
            tabs.SetPropA("ISTABITEM", "Orders");
            EXPECT_EQ(Prop(tabs, "ISTABITEM"), "2");
        }
    }
    tabs.SetPropA("ISTABITEM", "Ghost");
    EXPECT_EQ(Prop(tabs, "ISTABITEM"), "-1");
    for (const char* refused : {"1", "-1"}) {
        tabs.SetPropA("CURSEL", refused);
        EXPECT_EQ(Prop(tabs, "CURSEL"), "0") << refused;
    }
    tabs.SetPropA("CURSELNAME", "Last");
    EXPECT_EQ(tabs.GetTabNames(), Names{"Last"});
    // FORM.<control>.<property> reaches the current tab's screen.
    EXPECT_TRUE(tabs.SetPropA("FORM.ZelEdit1.TEXT", "2317"));
    EXPECT_EQ(Prop(*tabs.GetControlsForm()->GetControl("ZelEdit1"), "TEXT"), "2317");
    EXPECT_FALSE(tabs.ExecProp("FORM.Ghost.RUN", ""));
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"Ghost : cannot find control"});
    CloseAndCount(host);
}

TEST_F(EmbeddedScreensTest, UserClicksFireTabChangedAndEachTabKeepsItsScreen) {
    Screen host = OpenHost("<CONTROL TYPE=\"ZelDynTabFormCtrl\" NAME=\"Tabs\"><RECT>0,0,300,200</RECT>"
                           "<CLONE>E001^E002,Orders</CLONE><EVENT NAME=\"TABCHANGED\">OnTab</EVENT></CONTROL>",
                           "changes = []\ndef OnTab(idx, name):\n    changes.append(idx + ',' + name)\n");
    auto& tabs = Control<CZelDynTabFormCtrl>(host, "Tabs");
    IZelForm* first = tabs.GetControlsFormAt(0);
    ASSERT_NE(first, nullptr);
    first->GetFormScript()->RunString("mark = 'changed'");

    EXPECT_TRUE(tabs.SetPropA("CURSEL", "1")); // by script: no event
    EXPECT_EQ(Code(tabs.GetControlsForm()), "E002");
    EXPECT_EQ(Probe(host, "GetFormCtrlVM('Tabs').mark"), "'E2'");
    ClickTab(tabs.GetTabStrip(), 0);
    ClickTab(tabs.GetTabStrip(), 1);
    EXPECT_EQ(Probe(host, "changes"), "['0,1', '1,Orders']");
    // The first tab's screen was hidden, not closed: the same form with its script's state.
    ClickTab(tabs.GetTabStrip(), 0);
    EXPECT_EQ(tabs.GetControlsForm(), first);
    EXPECT_EQ(ScriptGlobal(first, "mark"), "changed");
    EXPECT_EQ(ScriptGlobal(first, "loads"), "1");
    EXPECT_TRUE(tabs.GetControlsFormAt(1)->GetFormWindow()->isHidden());
    EXPECT_EQ(m_frame.LiveForms(), 2);
    CloseAndCount(host);
}

// Screens that no menu item names, met while the host's controls are made, are told in the host
// form's one box.
TEST_F(EmbeddedScreensTest, ScreensWithoutAMenuItemAtTheBuildAreToldInOneBox) {
    std::string controls;
    for (int i = 0; i < 3; ++i)
        controls += "<CONTROL TYPE=\"ZelDynTabFormCtrl\" NAME=\"Tabs" + std::to_string(i) +
                    "\"><RECT>0,0,300,200</RECT><CLONE>Ghost" + std::to_string(i) + "</CLONE><CLONENUM>1</CLONENUM></CONTROL>";
    Screen host = OpenHost(controls);
    EXPECT_EQ(PromptTexts(),
              std::vector<std::string>{"Cannot find menu Ghost0\n2 more faults were found in <control> tags."});
    CloseAndCount(host);
}

TEST_F(EmbeddedScreensTest, FailedLoadsAndANewWindowLeaveNothingBehind) {
    Screen host = OpenHost("<CONTROL TYPE=\"ZelDynTabFormCtrl\" NAME=\"Tabs\"><RECT>0,0,300,200</RECT>"
                           "<CLONE>E001^Ghost,Bad</CLONE></CONTROL>");
    auto& tabs = Control<CZelDynTabFormCtrl>(host, "Tabs");
    for (int attempt = 0; attempt < 2; ++attempt) {
        ClickTab(tabs.GetTabStrip(), 0);
        ClickTab(tabs.GetTabStrip(), 1);
        EXPECT_EQ(tabs.GetControlsForm(), nullptr);
        EXPECT_EQ(m_frame.LiveForms(), 1);
        EXPECT_EQ(m_frame.LiveScripts(), 1);
    }
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"Cannot find menu Ghost", "Cannot find menu Ghost"}));
    // TABCTRL makes the window again: the tabs start over from CLONE, without the strip.
    tabs.SetPropA("TABCTRL", "0");
    EXPECT_EQ(tabs.GetTabNames(), (std::vector<std::string>{"1", "Bad"}));
    EXPECT_EQ(tabs.GetTabStrip().GetLabels(), (std::vector<std::string>{"1", "Bad"}));
    EXPECT_TRUE(tabs.GetTabStrip().GetHwnd()->geometry().isEmpty());
    EXPECT_EQ(tabs.GetControlsForm()->GetFormWindow()->geometry(), QRect(1, 1, 298, 198));
    EXPECT_EQ(m_frame.LiveForms(), 1);
    CloseAndCount(host);
}

TEST_F(EmbeddedScreensTest, ScriptArgumentsReachTheSubFormsScreenAtItsNextLoadOrRefreshOnly) {
    Screen host = OpenHost("<CONTROL TYPE=\"ZelFormCtrl\" NAME=\"Sub\"><RECT>10,10,310,210</RECT>"
                           "<FORMTRLIST>0,E001^1,E002</FORMTRLIST></CONTROL>",
                           "class Bad:\n    def __str__(self):\n        raise ValueError('no text')\n"
                           "class Emptier:\n"
                           "    def __init__(self, items, text):\n        self.items, self.text = items, text\n"
                           "    def __str__(self):\n        self.items.clear()\n        return self.text\n"
                           "emptied = []\n"
                           "emptied.extend(Emptier(emptied, t) for t in ('e', 'f'))\n");
    auto& sub = Control<CZelFormCtrl>(host, "Sub");
    const auto loadsAndArgs = [&] { return Probe(host, "(GetFormCtrlVM('Sub').loads, GetFormCtrlVM('Sub').args)"); };
    ASSERT_EQ(loadsAndArgs(), "(1, None)");

    // Kept until the screen is refreshed, then handed over once.
    EXPECT_EQ(Probe(host, "SetCtrlArgs('Sub', ['台積電', '2330'])"), "None");
    EXPECT_EQ(loadsAndArgs(), "(1, None)");
    EXPECT_TRUE(sub.SetPropA("CURSEL", "0"));
    EXPECT_EQ(loadsAndArgs(), "(2, ['台積電', '2330'])");
    EXPECT_EQ(*sub.GetControlsForm()->GetFormArg(), (std::vector<std::string>{Big5("台積電"), "2330"}));
    // Another screen loads with what was given since; the one after it finds nothing pending.
    EXPECT_EQ(Probe(host, "SetCtrlArgs('Sub', (5, 'x'))"), "None");
    EXPECT_TRUE(sub.SetPropA("CURSEL", "1"));
    EXPECT_EQ(Probe(host, "GetFormCtrlVM('Sub').mark"), "'E2'");
    EXPECT_EQ(loadsAndArgs(), "(1, ['5', 'x'])");
    EXPECT_TRUE(sub.SetPropA("CURSEL", "0"));
    EXPECT_EQ(loadsAndArgs(), "(1, None)");
    EXPECT_EQ(Probe(host, "SetCtrlArgs('Sub', 'one')"), "None");
    EXPECT_TRUE(sub.SetPropA("CURSEL", "0"));
    EXPECT_EQ(loadsAndArgs(), "(2, ['one'])");
    // A list that its items' texts empty gives the texts of the list as it was.
    EXPECT_EQ(Probe(host, "SetCtrlArgs('Sub', emptied)"), "None");
    EXPECT_TRUE(sub.SetPropA("CURSEL", "0"));
    EXPECT_EQ(loadsAndArgs(), "(3, ['e', 'f'])");

    // The control keeps texts, not the object: many calls leave its count as it was.
    host.script->RunString("import sys\n"
                           "given = ['a', 'b']\n"
                           "before = sys.getrefcount(given)\n"
                           "for i in range(10000):\n"
                           "    SetCtrlArgs('Sub', given)\n"
                           "after = sys.getrefcount(given)\n");
    EXPECT_EQ(Global(host.script, "after"), Global(host.script, "before"));
    EXPECT_NE(Global(host.script, "before"), "");
    // An argument without a text raises and leaves what is pending.
    EXPECT_EQ(Probe(host, "SetCtrlArgs('Sub', [Bad()])"), "ValueError: no text");
    EXPECT_TRUE(sub.SetPropA("CURSEL", "0"));
    EXPECT_EQ(loadsAndArgs(), "(4, ['a', 'b'])");
    CloseAndCount(host);
}

TEST_F(EmbeddedScreensTest, ScriptArgumentsReachOnlyTheLoadedCurrentTabOfDynamicTabs) {
    Screen host = OpenHost("<CONTROL TYPE=\"ZelDynTabFormCtrl\" NAME=\"Tabs\"><RECT>0,0,300,200</RECT>"
                           "<CLONE></CLONE></CONTROL>");
    auto& tabs = Control<CZelDynTabFormCtrl>(host, "Tabs");
    // No tab, then a tab made but not loaded: nothing happens and nothing is kept.
    EXPECT_EQ(Probe(host, "SetCtrlArgs('Tabs', ['early'])"), "None");
    EXPECT_TRUE(tabs.ExecProp("ADDCLONE", "E001"));
    EXPECT_EQ(Probe(host, "SetCtrlArgs('Tabs', ['early'])"), "None");
    EXPECT_EQ(m_frame.LiveForms(), 0);
    EXPECT_TRUE(tabs.SetPropA("CURSEL", "0"));
    const auto loadsAndArgs = [&] { return Probe(host, "(GetFormCtrlVM('Tabs').loads, GetFormCtrlVM('Tabs').args)"); };
    ASSERT_EQ(loadsAndArgs(), "(1, None)");

    // The loaded current tab takes them at once and runs its load event again.
    EXPECT_EQ(Probe(host, "SetCtrlArgs('Tabs', ['2330', '台'])"), "None");
    EXPECT_EQ(loadsAndArgs(), "(2, ['2330', '台'])");
    CloseAndCount(host);
}

// An embedded screen's call converts an item whose code has the host switch the sub-form away
// from that screen: the call ends without touching the screen, which goes once the call has
// returned. In a child, as a fault ends the process.
TEST_F(EmbeddedScreensTest, AScreenSwitchedAwayWhileItsCallReadsItsArgumentsGoesAfterTheCall) {
    ASSERT_TRUE(m_frame.AddScreen(
        Root() / "Form", "E009", "Switcher",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FORM NAME=\"SE009\" CODE=\"E009\">"
        "<RECT>0,0,200,120</RECT><EXFORMVAR><FORMVAR TYPE=\"3\" LEN=\"8\">D</FORMVAR></EXFORMVAR>"
        "<SCRIPT><SOURCE><![CDATA[\nclass Item:\n    def __float__(self):\n"
        "        GetParentVM().Sub.CURSEL = 1\n        return 1.0\n"
        "def Run(call):\n    global r\n    r = repr(eval(call))\n]]></SOURCE><BINARY></BINARY></SCRIPT>"
        "</FORM>\n"));
    Screen host = OpenHost("<CONTROL TYPE=\"ZelFormCtrl\" NAME=\"Sub\"><RECT>10,10,310,210</RECT>"
                           "<FORMTRLIST>0,E009^1,E001</FORMTRLIST></CONTROL>");
    auto& sub = Control<CZelFormCtrl>(host, "Sub");
    IZelForm* shown = sub.GetControlsForm();
    ASSERT_EQ(Code(shown), "E009");
    const std::optional<int> status = ExitOfChild([&] {
        IZelScript* script = shown->GetFormScript();
        script->RunFunctionArgs("Run", {"ListToVar([Item()], 'D')"});
        // Read while the screen still waits for its release.
        const std::string result = Global(script, "r");
        const bool untouched = shown->GetFormVar("D")->GetSize() == 0;
        for (int turn = 0; turn < 1000 && m_frame.LiveForms() > 1; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const std::string now = Code(sub.GetControlsForm());
        std::fprintf(stderr, "gave %s, untouched %d, shown %s, forms %d, engines %d\n", result.c_str(), untouched,
                     now.c_str(), m_frame.LiveForms(), m_frame.LiveScripts());
        return result == "None" && untouched && now == "E001" && m_frame.LiveForms() == 1 &&
                       m_frame.LiveScripts() == 1
                   ? 10
                   : 11;
    });
    EXPECT_EQ(status, 10);
    CloseAndCount(host);
}
