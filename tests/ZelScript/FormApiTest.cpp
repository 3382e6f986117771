// The VM methods on the calling form and on other screens: requests and real-time packets,
// properties and controls, focus, codes and names, the scripts of other screens, opening
// screens with arguments, and the main program's services.

#include "FormApiFixture.h"
#include "IZelControl.h"
#include "IZelMenu.h"
#include "ZelCommon/script/HandleRegistry.h"
#include "ZelRequest.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include <memory>

namespace {
// A form that records what the request and property methods hand it.
class CRecordingForm : public CFormDouble {
public:
    // Each override turns its call into one text, arguments included, so a table row can check
    // verb, key and numbers together. The last number is logged to show what the script method
    // really hands over: SendRequest('k', 5) still arrives as "send k 0".
    int SendRequest(const char* key, int unused) override {
        return Log("send " + std::string(key) + " " + std::to_string(unused));
    }
    int SendRequestAsync(const char* key, int sequence, int unused) override {
        return Log("async " + std::string(key) + " " + std::to_string(sequence) + " " +
                   std::to_string(unused));
    }
    int SendNextRequest(const char* key, int replace) override {
        return Log("next " + std::string(key) + " " + std::to_string(replace));
    }
    int SendPrevRequest(const char* key, int replace) override {
        return Log("prev " + std::string(key) + " " + std::to_string(replace));
    }
    void SetReuseSameTR(int on) override { Log("reuse " + std::to_string(on)); }
    int ResetReqData(const std::string& key) override { return Log("reset " + key); }
    // The value is kept in the bytes the form received, which is why the matching row expects the
    // Big5 form of its text and not the UTF-8 of this source.
    int SetProperty(const std::string& path, const std::string& value) override {
        return Log("set " + path + "=" + value);
    }
    // The answer is built from the path, so a script result of 'v of Edt.TEXT' proves both that
    // the path went in and that the out parameter came back.
    int GetProperty(const std::string& path, std::string& value) override {
        value = "v of " + path;
        return Log("get " + path);
    }

    std::vector<std::string> calls;

private:
    // Returns 0 for every call, and the overrides with a result pass it on. The script still sees
    // 1 from the send methods, so their result is not simply the form's number.
    int Log(const std::string& call) {
        calls.push_back(call);
        return 0;
    }
};

// Builds a packet with a single record of two items, PRICE and VOL. The action starts at 1, the
// value from which the ACTION steps of the RTSet test go on.
std::shared_ptr<RTPacket> Packet(const char* name, int registered, IZelFormVar* target = nullptr) {
    auto packet = std::make_shared<RTPacket>();
    packet->m_strName = name;
    packet->m_bRegistered = registered;
    packet->m_nAction = 1;
    CZelRTRecord record;
    record.m_arrItem.resize(2);
    record.m_arrItem[0].m_strName = "PRICE";
    record.m_arrItem[1].m_strName = "VOL";
    if (target) record.m_arrItem[0].m_arrTarget.push_back(target);
    // push_back copies the record, so the names and the target have to be in place before this
    // line; later changes to the local would not reach the packet.
    packet->m_arrRecord.push_back(record);
    return packet;
}
} // namespace

// Runs a bare script whose owner is the recording form, without opening a screen, so what a script
// method passes on can be read directly from the form's list.
TEST_F(FormApiTest, RequestAndPropertyMethodsReachTheOwnerForm) {
    CRecordingForm form;
    // The frame creates the script and takes it back through DestroyZelScript at the end of the
    // test. The owner lives on the stack, so the script has to go before the form does.
    IZelScript* script = s_frame->CreateZelScript();
    script->SetOwner(&form);
    script->LoadScript(kProbes, nullptr, 0);
    // Results are repr() texts: a returned string keeps its quotes, a number has none, and a
    // method without a value gives None. An empty call list means that the form must not be
    // reached, as with an empty key for ResetReal or a missing argument.
    const struct {
        const char* expression;
        const char* result;
        std::vector<std::string> calls;
    } cases[] = {
        {"SendRequest('k')", "1", {"send k 0"}},
        {"SendRequest('k', 5)", "1", {"send k 0"}},
        {"SendRequestAsync('k', 7)", "1", {"async k 7 0"}},
        {"SendRequestAsync('k', 7, 9)", "1", {"async k 7 0"}},
        {"SendNextRequest('k', 1)", "1", {"next k 1"}},
        {"SendPrevRequest('k', 0)", "1", {"prev k 0"}},
        {"ReuseSameTR(1)", "None", {"reuse 1"}},
        {"ResetReal('')", "None", {}},
        {"ResetReal('k')", "None", {"reset k"}},
        {"SetProperty('Edt.TEXT', '台北')", "1", {"set Edt.TEXT=" + Big5("台北")}},
        {"GetProperty('Edt.TEXT')", "'v of Edt.TEXT'", {"get Edt.TEXT"}},
        {"SendRequest()", "TypeError: function takes at least 1 argument (0 given)", {}},
    };
    // The list is emptied for each row, so a row sees only the calls of its own expression.
    for (const auto& c : cases) {
        form.calls.clear();
        script->RunFunctionArgs("probe", {Big5(c.expression)});
        EXPECT_EQ(Global(script, "r"), c.result) << c.expression;
        EXPECT_EQ(form.calls, c.calls) << c.expression;
    }

    // A bad GetProperty call shows the expected call, then raises the argument error.
    script->RunFunctionArgs("probe", {"GetProperty(1)"});
    EXPECT_EQ(Global(script, "r"), "TypeError: argument 1 must be str, not int");
    // Exactly one prompt is expected for the whole test so far. The missing argument of
    // SendRequest() in the table above therefore raised its TypeError without showing anything.
    EXPECT_EQ(PromptTexts(),
              std::vector<std::string>{"GetProperty Argument Error \n\nex) GetProperty( %s ) "});

    // Without an owner the send methods answer 1 and send nothing.
    script->SetOwner(nullptr);
    // Cleared once here and not again, so the final check for an empty list covers every call made
    // without an owner.
    form.calls.clear();
    for (const char* expression :
         {"SendRequest('k')", "SendRequestAsync('k', 1)", "SendNextRequest('k', 0)"}) {
        script->RunFunctionArgs("probe", {expression});
        EXPECT_EQ(Global(script, "r"), "1") << expression;
    }
    // The methods that fetch or change something answer differently from the send methods when
    // there is no owner: an empty text or 0, where the send methods give 1.
    script->RunFunctionArgs("probe",
                            {"[GetProperty('a.b'), RTSet('k', 'LIST[0].REG', '1'), DelRequestData('k')]"});
    EXPECT_EQ(Global(script, "r"), "['', 0, 0]");
    EXPECT_TRUE(form.calls.empty());
    s_frame->DestroyZelScript(script);
}

// Drives RTSet through paths into the packets of one request and checks both sides: what the
// real-time registry was asked to do and what the packets hold afterwards.
TEST_F(FormApiTest, RTSetSteersTheRealtimePacketsOfARequest) {
    CRealtimeRecorder realtime;
    Screen screen = OpenProbes("", "S001", "<FORMVAR TYPE=\"5\" LEN=\"4\">V</FORMVAR>", "", &realtime);
    IZelFormVar* v = screen.form->GetFormVar("V");
    auto request = std::make_unique<ZelRequest>();
    // P1 starts registered and the other two do not, so registering with [*] has something to
    // skip.
    request->m_arrRTPacket = {Packet("P0", 0), Packet("P1", 1), Packet("P2", 0)};
    // Copies the shared pointers before the request is moved into the form, as the local request
    // pointer is empty after the move. The checks at the end read the packets through these
    // copies.
    std::vector<std::shared_ptr<RTPacket>> packets = request->m_arrRTPacket;
    screen.form->GetRequests()["k"] = std::move(request);

    // The steps build on each other and must keep their order. [*] registers P0 and P2, and the
    // recorder marks them. ACTION 1 then leaves P0 alone, while ACTION 3 unregisters it because it
    // is marked by now. Unknown list names, keys, fields, an index of 5 with three packets, and an
    // action of -1 answer 0 and reach nothing.
    const struct {
        const char* expression;
        const char* result;
        std::vector<std::string> calls;
    } steps[] = {
        {"RTSet('k', 'LIST[*].REG', '1')", "1", {"regist P0", "regist P2"}},
        {"RTSet('k', 'ITEMS[0].REG', '1')", "0", {}},
        {"RTSet('nokey', 'LIST[0].REG', '1')", "0", {}},
        {"RTSet('k', 'LIST[0].ACTION', '-1')", "0", {}},
        {"RTSet('k', 'LIST[0].ACTION', '1')", "1", {}},
        {"RTSet('k', 'LIST[0].ACTION', '3')", "1", {"unregist P0"}},
        {"RTSet('k', 'LIST.ONOFF', '0')", "1", {}},
        {"RTSet('k', 'LIST[1].REG', '0')", "1", {"unregist P1"}},
        {"RTSet('k', 'LIST[2].NOPE', '1')", "0", {}},
        {"RTSet('k', 'LIST[5].REG', '1')", "0", {}},
        {"RTSet('k', 'LIST[2].RECORD[0].PRICE.INSERTVAR', 'V')", "1", {}},
        {"RTSet('k', 'LIST[2].RECORD[0].PRICE.INSERTVAR', 'Ghost')", "1", {}},
    };
    for (const auto& step : steps) {
        realtime.calls.clear();
        EXPECT_EQ(Probe(screen, step.expression), step.result) << step.expression;
        EXPECT_EQ(realtime.calls, step.calls) << step.expression;
    }
    EXPECT_EQ(packets[0]->m_nAction, 3);
    EXPECT_EQ(packets[0]->m_bEnable, 0); // no index is element 0
    // P1 was not addressed by the ONOFF step, so its value shows that the path without an index
    // did not switch the whole list.
    EXPECT_EQ(packets[1]->m_bEnable, 1);
    // Exactly one target: V was added once, and the step naming Ghost added nothing although it
    // answered 1.
    EXPECT_EQ(packets[2]->m_arrRecord[0].m_arrItem[0].m_arrTarget, std::vector<IZelFormVar*>{v});
    EXPECT_EQ(Probe(screen, "RTSet('k', 'LIST[2].RECORD[0].PRICE.REMOVEVAR', 'V')"), "1");
    EXPECT_TRUE(packets[2]->m_arrRecord[0].m_arrItem[0].m_arrTarget.empty());
    // Takes the request off the form while the recorder, a local of this test, still exists.
    screen.form->GetRequests().erase("k");
}

// Checks that deleting a reply empties its output variables and resets its state, leaves other
// requests alone, and refreshes the grid. The key list 'a,zz' also names a request that does not
// exist, which is passed over.
TEST_F(FormApiTest, DelRequestDataEmptiesRepliesAndUpdatesGrids) {
    Screen screen =
        OpenProbes("", "S001",
                   "<FORMVAR TYPE=\"5\" LEN=\"4\">T</FORMVAR><FORMVAR TYPE=\"1\" LEN=\"4\">N</FORMVAR>"
                   "<FORMVAR TYPE=\"5\" LEN=\"4\">KEEP</FORMVAR>",
                   "<CONTROL TYPE=\"ZelGridCtrl\" NAME=\"Grid\"><RECT>1,1,80,40</RECT></CONTROL>"
                   "<CONTROL TYPE=\"ZelEdit\" NAME=\"Edt\"><RECT>1,50,80,70</RECT></CONTROL>");
    IZelFormVar& t = *screen.form->GetFormVar("T");
    IZelFormVar& n = *screen.form->GetFormVar("N");
    IZelFormVar& keep = *screen.form->GetFormVar("KEEP");
    // Writing at index 1 gives each variable two entries, so an untouched variable is recognised
    // later by its size of 2.
    for (IZelFormVar* variable : {&t, &n, &keep})
        variable->SetStr("7", 1);
    // Makes a request that looks answered: every field that the deletion resets gets a value other
    // than its reset value, so a reset that is left out shows up.
    auto reply = [](std::vector<IZelFormVar*> outputs) {
        auto request = std::make_unique<ZelRequest>();
        request->m_arrOutRecord.resize(1);
        for (IZelFormVar* output : outputs) {
            ZelItem item;
            item.m_pFormVar = output;
            request->m_arrOutRecord[0].m_arrItem.push_back(item);
        }
        request->m_nWaiting = 1;
        request->m_arrKey1 = {'a'};
        request->m_arrKey2 = {'b'};
        request->m_nMoreData = 1;
        request->m_nSendState = 2;
        return request;
    };
    screen.form->GetRequests()["a"] = reply({&t, &n});
    screen.form->GetRequests()["b"] = reply({&keep});
    // The update count is read before the call because only the difference matters. The grid has
    // to be updated once, not once for each of the two emptied variables.
    const std::string before = Property(screen, "Grid", "UPDATES");

    EXPECT_EQ(Probe(screen, "DelRequestData('a,zz')"), "1");
    // The request is emptied but stays in the form's map. If the key were gone, operator[] would
    // insert an empty pointer here and the lines below would read through it.
    const ZelRequest& a = *screen.form->GetRequests()["a"];
    // Sizes are not negative, so a sum of 0 means that both variables are empty.
    EXPECT_EQ(t.GetSize() + n.GetSize(), 0);
    EXPECT_EQ(keep.GetSize(), 2);
    EXPECT_EQ(std::vector<int>({a.m_nWaiting, a.m_nMoreData, a.m_nSendState}), std::vector<int>({0, 0, -1}));
    EXPECT_TRUE(a.m_arrKey1.empty() && a.m_arrKey2.empty());
    EXPECT_EQ(screen.form->GetRequests()["b"]->m_nSendState, 2);
    EXPECT_EQ(std::stoi(Property(screen, "Grid", "UPDATES")), std::stoi(before) + 1);
    // The requests hold plain pointers to the form's variables, so they are dropped while the
    // screen is still there.
    screen.form->GetRequests().clear();
}

TEST_F(FormApiTest, ControlMethodsFocusAndCodes) {
    Screen screen =
        OpenProbes("", "S001", "",
                   "<CONTROL TYPE=\"ZelEdit\" NAME=\"EdtQty\"><RECT>1,1,80,20</RECT></CONTROL>"
                   "<CONTROL TYPE=\"ZelButton\" NAME=\"BtnGo\"><RECT>1,30,80,50</RECT></CONTROL>");
    // Qt gives a widget the keyboard focus only in an active window, so the host has to be shown
    // and activated before the focus checks.
    m_host->show();
    QApplication::setActiveWindow(m_host.get());

    // A missing control is handled in three ways: UpdateData and SetFocus raise an error with its
    // name, SetFocusRelayKeyMessage raises one without the name, and SetCtrlArgs passes over it.
    // GetFormArg gives None here because no argument has been set yet.
    const struct {
        const char* expression;
        const char* result;
    } cases[] = {
        {"UpdateData('EdtQty')", "None"},
        {"UpdateFormVar('EdtQty')", "None"},
        {"InvalidData('EdtQty')", "None"},
        {"UpdateData('Ghost')", "RuntimeError: Ghost : can not find control."},
        {"SetFocus('Ghost')", "RuntimeError: Ghost : can not find control."},
        {"SetFocusRelayKeyMessage('Ghost', 65)", "RuntimeError: Can not find control"},
        {"SetCtrlArgs('Ghost', (1, 2))", "None"},
        {"GetFormTrCode()", "'S001'"},
        {"GetFileTrCode()", "'S001'"},
        {"GetFormTrCode(1)", "TypeError: function takes exactly 0 arguments (1 given)"},
        {"GetFormSeq()", "''"},
        {"GetFormArg()", "None"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Probe(screen, c.expression), c.result) << c.expression;
    // The three lookup errors are prompted as well as raised. The wrong argument count of
    // GetFormTrCode(1) is only raised, so it adds no text.
    EXPECT_EQ(PromptTexts(),
              (std::vector<std::string>{"Ghost : can not find control.", "Ghost : can not find control.",
                                        "Can not find control"}));

    // Focus: the control that holds it by name; a key relayed to a control only when the user
    // is not typing into an input box.
    EXPECT_EQ(Probe(screen, "SetFocus('BtnGo')"), "None");
    EXPECT_EQ(Probe(screen, "GetFocus()"), "'BtnGo'");
    // The button holds the focus, so the relay goes through: the focus moves to EdtQty and key 65
    // types 'A' there.
    EXPECT_EQ(Probe(screen, "SetFocusRelayKeyMessage('EdtQty', 65)"), "None");
    EXPECT_EQ(Probe(screen, "[GetFocus(), EdtQty.TEXT]"), "['EdtQty', 'A']");
    // Now the input box holds the focus. The call still gives None, but neither the focus nor the
    // text changes, and key 66 goes nowhere.
    EXPECT_EQ(Probe(screen, "SetFocusRelayKeyMessage('BtnGo', 66)"), "None");
    EXPECT_EQ(Probe(screen, "[GetFocus(), EdtQty.TEXT]"), "['EdtQty', 'A']");

    // The form takes its arguments as Big5 texts and the script gets them back as a list of str;
    // '1' stays a text and does not become a number.
    screen.form->SetFormArg({Big5("台"), "1"});
    EXPECT_EQ(Probe(screen, "GetFormArg()"), "['台', '1']");
}

TEST_F(FormApiTest, MenuNamesAndRightsOfScreenCodes) {
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before OpenMainMenu reads it.
    std::ofstream(Root() / "Data" / "ScriptMenu.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MENU>\n"
           "<NODE TRCODE=\"1101\" TYPE=\"FORM\" DISP=\"Y\" GRADE=\"00100401\">報價</NODE>\n"
           "<NODE TRCODE=\"1104\" TYPE=\"FORM\" DISP=\"Y\" GRADE=\"00000001\">帳務</NODE>\n"
           "</MENU>\n";
    QMenuBar bar;
    s_frame->OpenMainMenu(&bar, "ScriptMenu.xml");
    ASSERT_NE(s_frame->GetMainMenu(), nullptr);
    // The first word has the same digits as the GRADE of node 1101 and differs from that of 1104,
    // which is what makes CanOpenForm tell the two apart.
    constexpr uint32_t kRights[4] = {0x00100401, 0, 0, 0};
    s_frame->GetMainMenu()->SetUserRight(kRights, 1);
    Screen screen = OpenProbes();
    // A name does not depend on the right to open: 1104 has its name although CanOpenForm refuses
    // it. A code without a node gives an empty name and 0, not an error.
    EXPECT_EQ(Probe(screen, "[GetFormName('1101'), GetFormName('1104'), GetFormName('9999')]"),
              "['報價', '帳務', '']");
    EXPECT_EQ(Probe(screen, "[CanOpenForm('1101'), CanOpenForm('1104'), CanOpenForm('9999')]"), "[1, 0, 0]");
    // A screen opened from a menu node is named by the node's code.
    screen.form->SetZelMenuNode(s_frame->GetMainMenu()->GetMenuItemByCode("1104"));
    // Only GetFileTrCode follows the menu node; GetFormTrCode keeps the code the screen was opened
    // with.
    EXPECT_EQ(Probe(screen, "[GetFileTrCode(), GetFormTrCode()]"), "['1104', 'S001']");
    screen.form->SetZelMenuNode(nullptr);
}

TEST_F(FormApiTest, ScriptsOfOtherScreens) {
    Screen first = OpenProbes("", "S001", "",
                              "<CONTROL TYPE=\"ZelFormCtrl\" NAME=\"Host\"><RECT>1,1,80,40</RECT></CONTROL>"
                              "<CONTROL TYPE=\"ZelEdit\" NAME=\"EdtQty\"><RECT>1,50,80,70</RECT></CONTROL>");
    Screen second = OpenProbes("mark = 'second'", "S002");
    // The code differs from the second screen's only in case. Both must be found under 'S002', in
    // the order of m_main.open.
    Screen third = OpenProbes("mark = 'third'", "s002");
    m_main.open = {first.form, second.form, third.form};

    EXPECT_EQ(Probe(first, "[m.mark for m in GetFormVM('S002')]"), "['second', 'third']");
    EXPECT_EQ(Probe(first, "[GetFormVM('S009'), GetParentVM(), GetDlgBarVM(), GetDlgBarVM(-1)]"),
              "[[], None, None, None]");
    // GetFormVM gives objects on which the script's globals are read directly, such as mark above;
    // the VM methods are reached through their vm member. GetParentVM further down gives the
    // object that has those methods itself.
    EXPECT_EQ(Probe(first, "GetFormVM('S002')[0].vm.GetFormTrCode()"), "'S002'");

    // A form inside a control of another form reaches that form's script.
    second.form->SetBaseCtrl(first.form->GetControl("EdtQty"));
    EXPECT_EQ(Probe(second, "GetParentVM().GetFormTrCode()"), "'S001'");
    // Undoes the link, so the second form no longer points at a control that belongs to the first.
    second.form->SetBaseCtrl(nullptr);

    // A sub-form control that shows no screen has no engine to give (its screens: the embedded
    // screens' tests).
    EXPECT_EQ(Probe(first, "GetFormCtrlVM('Host')"), "None");
    EXPECT_EQ(Probe(first, "GetFormCtrlVM('EdtQty')"), "RuntimeError: EdtQty : is not form control.");
    EXPECT_EQ(Probe(first, "GetFormCtrlVM('Ghost')"), "RuntimeError: Ghost : can not find control.");
    EXPECT_EQ(PromptTexts(),
              (std::vector<std::string>{"EdtQty : is not form control.", "Ghost : can not find control."}));
}

TEST_F(FormApiTest, OpenFormHandsItsArgumentToTheNewScreenAsTexts) {
    Screen opener = OpenProbes();
    std::vector<Screen> opened;
    // The lambda holds the test's locals by reference while m_main is a member of the fixture and
    // outlives them, so it may be called only while the test body runs.
    m_main.opener = [&](const std::string& code, const std::vector<std::string>* args) {
        // As the main program does: the arguments reach the form before its load event.
        Screen screen = OpenScript("def OnLoad():\n    global got\n    got = GetFormArg()\n", code, "",
                                   "<EVENT NAME=\"ONLOAD\">OnLoad</EVENT>");
        if (args) screen.form->SetFormArg(*args);
        // OnLoad copies GetFormArg() into got. If the load event ran before SetFormArg, got would
        // be None for every screen.
        screen.form->RunOnLoad();
        opened.push_back(screen);
        return screen.form;
    };
    // Each element arrives as its str() text, so None becomes 'None' and 2.5 becomes '2.5'. A
    // single value such as 7 becomes a list of one text, and without an argument the opener gets a
    // null pointer and sets nothing.
    EXPECT_EQ(Probe(opener, "OpenForm('S002', (12, '台北', 2.5, None))"), "None");
    EXPECT_EQ(Probe(opener, "OpenForm('S003', ['x'])"), "None");
    EXPECT_EQ(Probe(opener, "OpenForm('S004', 7)"), "None");
    EXPECT_EQ(Probe(opener, "OpenForm('S005')"), "None");
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(Global(opened[0].script, "got"), "['12', '台北', '2.5', 'None']");
    EXPECT_EQ(Global(opened[1].script, "got"), "['x']");
    EXPECT_EQ(Global(opened[2].script, "got"), "['7']");
    EXPECT_EQ(Global(opened[3].script, "got"), "None");
    EXPECT_EQ(m_main.calls,
              (std::vector<std::string>{"open S002 1", "open S003 1", "open S004 1", "open S005 1"}));
}

// The shipped start screen opens the number typed into it, by its button or by Enter; with
// nothing typed the button does nothing.
TEST_F(FormApiTest, TheStartScreenOpensTheNumberTypedIntoIt) {
    Screen screen = Open(Big5(ReadFile(std::string(ZEL_SOURCE_DIR) + "/installation/Form/0099.xml")));
    screen.form->RunOnLoad();
    m_host->show();
    QApplication::processEvents();
    // The cast gives null when the control's widget is not itself a line edit; the assertion then
    // stops the test before any key is sent to it.
    auto* code = qobject_cast<QLineEdit*>(screen.form->GetControl("Code")->GetHwnd());
    ASSERT_NE(code, nullptr);
    QWidget* open = screen.form->GetControl("Open")->GetHwnd();
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_TRUE(m_main.calls.empty()) << ::testing::PrintToString(m_main.calls);
    QTest::keyClicks(code, "1101");
    QTest::mouseClick(open, Qt::LeftButton);
    code->clear();
    // The leading blank is typed on purpose: the recorded call must be "open 2101 1", without it.
    QTest::keyClicks(code, " 2101");
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(m_main.calls, (std::vector<std::string>{"open 1101 1", "open 2101 1"}));
    EXPECT_TRUE(PromptTexts().empty()) << ::testing::PrintToString(PromptTexts());
}

TEST_F(FormApiTest, MainProgramServices) {
    Screen screen = OpenProbes();
    // A Python list is evaluated from left to right, so the recorded calls come in the same order
    // as the expressions.
    EXPECT_EQ(Probe(screen, "[CloseMain(), OnShowFullScreen(), LoadSettings(), ReloadZelUISetting()]"),
              "[None, None, 0, 0]");
    EXPECT_EQ(m_main.calls,
              (std::vector<std::string>{"close", "full screen", "load settings", "reload settings"}));
    // Without the main program nothing is reached and nothing fails.
    s_frame->SetMainWindow(nullptr);
    EXPECT_EQ(Probe(screen, "[CloseMain(), OpenForm('S002', 1), GetFormVM('S001'), LoadSettings()]"),
              "[None, None, [], 0]");
    // Still the four calls from above, so the second probe did not reach the main program.
    EXPECT_EQ(m_main.calls.size(), 4u);
}
