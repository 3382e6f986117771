// The script module ZelApi as form scripts use it: the VM object and the module's own names,
// FormVar items, methods and files, Control properties, and objects kept past their form.

#include "ScriptFixture.h"
#include "ZelCommon/files/FileBytes.h"
#include "ZelCommon/script/HandleRegistry.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelScript/vm/ScriptApi.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>

namespace {
// Stand-ins for a family that would add itself again or under a name outside the design.
PyObject* FormCode(PyObject* vm, PyObject* args) {
    IZelScript* engine = zel::script::EngineOf(vm);
    if (!engine || !PyArg_ParseTuple(args, "")) return nullptr;
    // An engine without an owning form gives an empty code.
    return zel::script::ToPyStr(engine->GetOwner() ? engine->GetOwner()->GetFormCode() : "");
}

// Runs once before the first test, so both registrations are tried before a screen is opened. Were
// the unknown name accepted, it would also show up in the method list that the last test compares
// with the design.
class TestFamilyEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The entry of null pointers ends the table, as Python method tables require.
        PyMethodDef unknown[] = {{"NoSuchMethod", FormCode, METH_VARARGS, nullptr},
                                 {nullptr, nullptr, 0, nullptr}};
        EXPECT_FALSE(zel::script::AddVMMethods(unknown));
        // Every designed name is taken by the library's own families: a name is added once.
        for (const char* name : {"MessageBox", "DelField", "GetAccountAge"}) {
            // The function differs from the library's own, so an accepted entry would put a form
            // code behind a designed name such as MessageBox.
            PyMethodDef taken[] = {{name, FormCode, METH_VARARGS, nullptr}, {nullptr, nullptr, 0, nullptr}};
            EXPECT_FALSE(zel::script::AddVMMethods(taken)) << name;
        }
    }
};
// The initializer of this constant registers the environment before the tests are run. GoogleTest
// takes ownership of the object, so nothing here may delete it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TestFamilyEnvironment);

// Probes that record the value, or the error, of an expression or a statement.
const std::string kProbes = "import ZelApi\n"
                            "def probe(expr):\n"
                            "    global r\n"
                            "    try:\n"
                            "        r = repr(eval(expr))\n"
                            "    except Exception as e:\n"
                            "        r = type(e).__name__ + ': ' + str(e)\n"
                            "def run(stmt):\n"
                            "    global r\n"
                            "    try:\n"
                            "        exec(stmt, globals())\n"
                            "        r = 'ok'\n"
                            "    except Exception as e:\n"
                            "        r = type(e).__name__ + ': ' + str(e)\n";

// LQ is given a number and T the texts that tests change. E is never filled, so it serves the
// cases on an empty variable.
const std::string kVariables = "<FORMVAR TYPE=\"1\" LEN=\"4\">LQ</FORMVAR>"
                               "<FORMVAR TYPE=\"5\" LEN=\"4\">T</FORMVAR>"
                               "<FORMVAR TYPE=\"5\" LEN=\"4\">E</FORMVAR>";
// With a step of 10, a single step moves Bar from its start to 10, which the property test relies
// on.
const std::string kControls = "<CONTROL TYPE=\"ZelEdit\" NAME=\"EdtQty\"><RECT>1,1,80,20</RECT></CONTROL>"
                              "<CONTROL TYPE=\"ZelProgressCtrl\" NAME=\"Bar\"><RECT>1,30,80,40</RECT>"
                              "<RANGE>100</RANGE><STEP>10</STEP></CONTROL>";
} // namespace

// Opens screens whose script is the two probe functions and passes expressions or statements to
// them. Each result travels through the script's global r, which the next call overwrites, so it
// is read right after the call.
class ZelApiTest : public ScriptTest {
protected:
    Screen OpenProbes(const std::string& code = "S001") {
        return OpenScript(kProbes, code, kVariables, kControls);
    }
    // Evaluates an expression and returns its repr, so a text keeps its quotes: '12' in quotes is
    // a text, while 0.0 is a number. An exception comes back as its type name, a colon and its
    // message.
    std::string Probe(const Screen& screen, const std::string& expression) {
        screen.script->RunFunctionArgs("probe", {Big5(expression)});
        return Global(screen.script, "r");
    }
    // Executes the statement in the script's globals, so a name it assigns, such as v, is still
    // there in later calls on the same screen. The result is ok or the text of the exception.
    std::string Run(const Screen& screen, const std::string& statement) {
        screen.script->RunFunctionArgs("run", {Big5(statement)});
        return Global(screen.script, "r");
    }
    // The variable must exist on the form, because the pointer is dereferenced without a check.
    static IZelFormVar& Var(const Screen& screen, const char* name) { return *screen.form->GetFormVar(name); }
    static std::vector<std::string> Items(const Screen& screen, const char* name) {
        std::vector<std::string> items;
        IZelFormVar& variable = Var(screen, name);
        for (int i = 0; i < variable.GetSize(); ++i)
            items.push_back(Utf8(variable.GetStr(i)));
        return items;
    }
    // Returns the text as the control stores it, without conversion, so Chinese values are
    // compared in Big5.
    static std::string Property(const Screen& screen, const char* control, const char* property) {
        std::string value;
        EXPECT_TRUE(screen.form->GetControl(control)->GetPropA(property, value));
        return value;
    }
};

TEST_F(ZelApiTest, ScriptModuleHoldsItsVMAndTheApiNames) {
    Screen screen = OpenProbes("S001");
    EXPECT_EQ(Probe(screen, "[type(vm).__name__, isinstance(vmptr, int), FormVar is ZelApi.FormVar, "
                            "Control is ZelApi.Control, type(EdtQty).__name__]"),
              "['VM', True, True, True, 'Control']");
    // Every VM method is also a module function bound to this engine's vm, in the designed order.
    EXPECT_EQ(Probe(screen, "[GetFormTrCode(), vm.GetFormTrCode(), ZelApi.VM(vmptr).GetFormTrCode(), "
                            "[n for n in type(vm).__dict__ if n in ('GetAccountAge', 'DelField', "
                            "'MessageBox', 'SendRequest')]]"),
              "['S001', 'S001', 'S001', ['MessageBox', 'SendRequest', 'DelField', 'GetAccountAge']]");
}

TEST_F(ZelApiTest, VMRefusesWhatIsNotALiveEngine) {
    Screen screen = OpenProbes();
    int other = 0;
    // Registers a plain number as a handle, to show that a live handle is not enough when its
    // object is no engine.
    const uint32_t notAnEngine = CHandleRegistry::Instance().Register(&other);
    const struct {
        std::string expression;
        std::string expected;
    } cases[] = {
        {"ZelApi.VM(" + std::to_string(notAnEngine) + ")", "RuntimeError: no script engine of that handle"},
        {"ZelApi.VM(vmptr + 100000)", "RuntimeError: no script engine of that handle"},
        {"ZelApi.VM('1')", "TypeError: 'str' object cannot be interpreted as an integer"},
        {"vm.GetFormTrCode(1)", "TypeError: function takes exactly 0 arguments (1 given)"},
        {"setattr(vm, 'x', 1)", "AttributeError: VM attribute 'x' is read-only"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Probe(screen, c.expression), c.expected) << c.expression;
    // The handle points at a local variable and must not outlive it.
    CHandleRegistry::Instance().Release(notAnEngine);
}

TEST_F(ZelApiTest, FormVarReadsAndErrors) {
    Screen screen = OpenProbes();
    Var(screen, "LQ").SetLong(12, 0);
    // Reading at the size is an error, although assigning there appends: LQ holds one item, so
    // index 1 is refused. Negative indexes do not count from the end as in a Python list, and
    // slices are refused too.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"FormVar('A')", "RuntimeError: [A] Formvar not found"},
        {"FormVar(5)", "TypeError: bad argument type for built-in operation"},
        {"FormVar('LQ')[0]", "'12'"},
        {"FormVar('EXFORMVAR.LQ')", "EXFORMVAR.LQ"},
        {"FormVar('LQ').GetName()", "'EXFORMVAR.LQ'"},
        {"len(FormVar('LQ'))", "1"},
        {"FormVar('LQ')[1]", "RuntimeError: LQ : Index[1] > Size[1] Error"},
        {"FormVar('LQ')[-1]", "RuntimeError: LQ : Index[-1] < 0 Error"},
        {"FormVar('LQ')['0']", "TypeError: bad argument type for built-in operation"},
        {"FormVar('LQ')[0:1]", "TypeError: bad argument type for built-in operation"},
        {"FormVar('E').Sum()", "0.0"},
        {"FormVar('LQ').Sum()", "12.0"},
        {"FormVar('E').GetSize()", "0"},
        {"FormVar('E').Copy('nothing')", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Probe(screen, c.expression), c.expected) << c.expression;
    // Failed reads raise in the script without also showing the user a message.
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(ZelApiTest, FormVarChangesReachTheVariable) {
    Screen screen = OpenProbes();
    Var(screen, "T").SetStr("a", 0);
    EXPECT_EQ(Run(screen, "v = FormVar('T'); v[1] = 3.5"), "ok"); // at the size: appends
    EXPECT_EQ(Run(screen, "v.InsertAt(2, '  尾 ')"), "ok");       // at the size: appends
    EXPECT_EQ(Run(screen, "v.InsertAt(0, 'first')"), "ok");
    // From a, the two appends give a, 3.5 and the padded text, then the insert puts first in
    // front. The number 3.5 is stored as a text.
    EXPECT_EQ(Items(screen, "T"), (std::vector<std::string>{"first", "a", "3.5", "  尾 "}));
    // Trim takes the blanks off both ends of the items, and RemoveAt then drops first, which
    // leaves three.
    EXPECT_EQ(Run(screen, "v.Trim(); v.RemoveAt(0)"), "ok");
    EXPECT_EQ(Items(screen, "T"), (std::vector<std::string>{"a", "3.5", "尾"}));
    // A negative index raises IndexError on assignment, where reading one raises RuntimeError.
    EXPECT_EQ(Run(screen, "v[-1] = 'x'"), "IndexError: T : Index[-1] < 0 Error");
    EXPECT_EQ(Run(screen, "del v[0]"), "TypeError: FormVar items cannot be deleted; use RemoveAt");
    // With three items, 3 would still append and 4 is past the end. RemoveAt needs an existing
    // item, so there 3 is already too far.
    EXPECT_EQ(Run(screen, "v.InsertAt(4, 'x')"), "IndexError: Out Of Index");
    EXPECT_EQ(Run(screen, "v.RemoveAt(3)"), "IndexError: Out Of Index");
    // Just the two bad positions given to InsertAt and RemoveAt also prompt the user. The bad
    // assignment and the deletion raise without a prompt.
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"Out Of Index", "Out Of Index"}));
    EXPECT_EQ(Items(screen, "T"), (std::vector<std::string>{"a", "3.5", "尾"}));

    Var(screen, "T").ResetChange();
    // SetAll overwrites the existing items and adds none, so T still holds three. SetChange
    // without an argument sets the flag to 1.
    EXPECT_EQ(Run(screen, "v.SetAll('z'); v.SetChange()"), "ok");
    EXPECT_EQ(Items(screen, "T"), (std::vector<std::string>{"z", "z", "z"}));
    EXPECT_EQ(Var(screen, "T").GetChange(), 1);
    // Cutting the size keeps the items at the front, and SetChange(0) clears the flag again.
    EXPECT_EQ(Run(screen, "v.SetSize(1); v.SetChange(0)"), "ok");
    EXPECT_EQ(Var(screen, "T").GetChange(), 0);
    EXPECT_EQ(Items(screen, "T"), (std::vector<std::string>{"z"}));
}

TEST_F(ZelApiTest, FormVarGrowsToAMillionElementsAndNoFurther) {
    Screen screen = OpenProbes();
    // Stays in scope to the end of the test, so it covers the slow script calls below as well.
    const LiftedDeadline lifted;
    // Each refused in one call, before anything is allocated.
    const std::pair<const char*, const char*> refused[] = {
        {"v.SetSize(10**8)", "IndexError: T : Size[100000000] > 1000000"},
        {"v.SetSize(1000001)", "IndexError: T : Size[1000001] > 1000000"},
        {"v[1000000] = 'x'", "IndexError: T : Size[1000001] > 1000000"},
    };
    EXPECT_EQ(Run(screen, "v = FormVar('T')"), "ok");
    // Assigning at index 1000000 would need 1000001 elements, so the message names the size needed
    // and not the index.
    for (const auto& [statement, error] : refused)
        EXPECT_EQ(Run(screen, statement), error) << statement;
    // None of the refused calls may leave the variable partly grown.
    EXPECT_EQ(Var(screen, "T").GetSize(), 0);
    // Up to the cap it grows; one more insert is refused and leaves it as it was.
    EXPECT_EQ(Run(screen, "v.SetSize(1000000)"), "ok");
    EXPECT_EQ(Run(screen, "v.InsertAt(0, 'x')"), "IndexError: T : Size[1000001] > 1000000");
    EXPECT_EQ(Var(screen, "T").GetSize(), 1000000);
    // Shrinking makes room again: two elements and one insert give three.
    EXPECT_EQ(Run(screen, "v.SetSize(2); v.InsertAt(0, 'x')"), "ok");
    EXPECT_EQ(Var(screen, "T").GetSize(), 3);
    // A file of more items than that is not read.
    std::string items = "<FORMVAR>";
    // One item more than the cap, so the count alone is what gets the file refused.
    for (int i = 0; i < 1000001; ++i)
        items += "<ITEM/>";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // script reads it.
    std::ofstream(Root() / "Data" / "big.xml") << items << "</FORMVAR>";
    EXPECT_EQ(Run(screen, "v.FromFile('big.xml')"), "IndexError: T : Size[1000001] > 1000000");
    // The refused file leaves the three earlier elements as they were.
    EXPECT_EQ(Var(screen, "T").GetSize(), 3);
    EXPECT_TRUE(m_prompts.prompts.empty()) << ::testing::PrintToString(PromptTexts());
}

TEST_F(ZelApiTest, FormVarFilesKeepTextsAndStayInData) {
    Screen screen = OpenProbes();
    Var(screen, "T").SetStr(Big5("台積電"), 0);
    Var(screen, "T").SetStr("a<b&c", 1);
    EXPECT_EQ(Probe(screen, "FormVar('T').ToFile('t.xml')"), "1");
    const std::string written = ReadFile(Root() / "Data" / "t.xml");
    // A result of 0 from rfind with start 0 means that the file begins with this text. Just the
    // first item is compared byte for byte. The second, with its < and &, is proved by reading it
    // back.
    EXPECT_EQ(
        written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<FORMVAR NAME='T' TYPE='5' SIZE='2'>\r\n"
                      "\t<ITEM>台積電</ITEM>\n",
                      0),
        0u)
        << written;

    // Empties the variable so that the items found afterwards can have come from the file alone.
    Var(screen, "T").RemoveAll();
    EXPECT_EQ(Probe(screen, "FormVar('T').FromFile('t.xml')"), "1");
    EXPECT_EQ(Items(screen, "T"), (std::vector<std::string>{"台積電", "a<b&c"}));

    // A file with another root element counts as read and returns 1, but leaves the items alone. A
    // missing file returns 0.
    std::ofstream(Root() / "Data" / "other.xml") << "<OTHER><ITEM>x</ITEM></OTHER>";
    EXPECT_EQ(Probe(screen, "FormVar('T').FromFile('other.xml')"), "1");
    EXPECT_EQ(Items(screen, "T"), (std::vector<std::string>{"台積電", "a<b&c"}));
    EXPECT_EQ(Probe(screen, "FormVar('T').FromFile('missing.xml')"), "0");

    // Names that lead out of Data touch no file.
    EXPECT_EQ(Probe(screen, "FormVar('T').ToFile('../escape.xml')"), "0");
    EXPECT_FALSE(std::filesystem::exists(Root() / "escape.xml"));
    // The file really exists outside Data, so the 0 comes from the refused name and not from a
    // missing file.
    std::ofstream(Root() / "outside.xml") << "<FORMVAR><ITEM>y</ITEM></FORMVAR>";
    EXPECT_EQ(Probe(screen, "FormVar('T').FromFile('../outside.xml')"), "0");
    EXPECT_EQ(Items(screen, "T").size(), 2u);
}

namespace {
// The most memory the program held while the body ran, above what it held when it began.
long long PeakGrowth(const std::function<void()>& body) {
    const auto peak = [] {
        std::ifstream status("/proc/self/status");
        // Linux reports the peak resident size on the VmHWM line in kilobytes. Skipping the six
        // characters of the label leaves the number, and 1024 turns it into bytes.
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
        return -1LL;
    };
    // Without the reset, the peak of an earlier test could hide what the body uses. The temporary
    // stream closes at once, so the reset takes effect before the first reading.
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from what is held now
    const long long before = peak();
    body();
    return before < 0 ? -1 : peak() - before;
}
} // namespace

// A file is read only up to the cap of form files, refused before it is read; ToFile writes no
// file that FromFile could not read back.
TEST_F(ZelApiTest, FormVarFilesStayWithinTheCapOfFormFiles) {
    Screen screen = OpenProbes();
    const LiftedDeadline lifted;
    std::filesystem::create_directories(Root() / "Data");
    std::ofstream(Root() / "Data" / "huge.xml");
    // One byte above the cap. Extending the empty file takes almost no disk space, yet reading it
    // whole would show up as memory.
    std::filesystem::resize_file(Root() / "Data" / "huge.xml", CFileBytes::kFormLimit + 1); // sparse
    Var(screen, "T").SetStr("kept", 0);
    std::string read;
    const long long growth = PeakGrowth([&] { read = Probe(screen, "FormVar('T').FromFile('huge.xml')"); });
    EXPECT_EQ(read, "0");
    // Catches the -1 of a failed measurement, which the upper bound alone would let through.
    EXPECT_GE(growth, 0);
    // The bound is 16 MiB, or 16777216 bytes, which leaves room for the script call itself but not
    // for the file's content.
    EXPECT_LT(growth, 16ll << 20);
    EXPECT_EQ(Items(screen, "T"), std::vector<std::string>{"kept"});

    EXPECT_EQ(Probe(screen, "FormVar('T').ToFile('t.xml')"), "1");
    // Keeps the bytes of a good file, to be compared after the refused write.
    const std::string written = ReadFile(Root() / "Data" / "t.xml");
    // 65 texts of 1048576 characters come to 68157440 characters, which puts the file over the
    // cap.
    EXPECT_EQ(Run(screen, "v = FormVar('T'); v.SetSize(65); v.SetAll('x' * 2**20)"), "ok");
    EXPECT_EQ(Probe(screen, "FormVar('T').ToFile('t.xml')"), "0");
    // ToFile must refuse before it touches the old file. Comparing inside EXPECT_TRUE keeps a
    // failure from printing both contents.
    EXPECT_TRUE(ReadFile(Root() / "Data" / "t.xml") == written); // the earlier file stays
    EXPECT_TRUE(m_prompts.prompts.empty()) << ::testing::PrintToString(PromptTexts());
}

TEST_F(ZelApiTest, ControlAttributesAreProperties) {
    Screen screen = OpenProbes("C010");
    // A number may be assigned, and the control holds it as text.
    EXPECT_EQ(Run(screen, "EdtQty.TEXT = 5"), "ok");
    EXPECT_EQ(Property(screen, "EdtQty", "TEXT"), "5");
    // Control looked up by name and the ready-made EdtQty reach the same control. The text goes in
    // as Big5 and comes back to the script as an ordinary str.
    EXPECT_EQ(Run(screen, "Control('EdtQty').TEXT = '數量'"), "ok");
    EXPECT_EQ(Property(screen, "EdtQty", "TEXT"), Big5("數量"));
    EXPECT_EQ(Probe(screen, "EdtQty.TEXT"), "'數量'");
    // A method of the control runs when its name is assigned.
    EXPECT_EQ(Run(screen, "Bar.STEPIT = ''"), "ok");
    EXPECT_EQ(Property(screen, "Bar", "SETPOS"), "10");
    EXPECT_TRUE(m_prompts.prompts.empty());

    // Assigning an unknown property does not raise, so the script goes on, and the user sees a
    // prompt instead. Reading one raises and prompts as well.
    EXPECT_EQ(Run(screen, "EdtQty.NOPE = 'v'"), "ok");
    EXPECT_EQ(Probe(screen, "Control('Ghost').TEXT"), "RuntimeError: Ghost : can not find control.");
    EXPECT_EQ(Probe(screen, "EdtQty.NOPE"), "RuntimeError: EdtQty.NOPE : fail to set property");
    // The prompts come in the order of the three failures. The last lacks the control and property
    // names that the exception carries.
    EXPECT_EQ(PromptTexts(),
              (std::vector<std::string>{"{C010:EdtQty}[NOPE]value(v) :can not set property",
                                        "Ghost : can not find control.", " : fail to set property"}));
    // An argument that is not a name gives None instead of an exception.
    EXPECT_EQ(Probe(screen, "Control(1)"), "None");
}

TEST_F(ZelApiTest, ObjectsKeptPastTheirFormRaise) {
    Screen first = OpenProbes();
    Screen second = OpenProbes();
    // Both screens share the module ZelApi, so a list stored on it by the first script can be
    // reached from the second after the first has closed.
    EXPECT_EQ(Run(first, "ZelApi.kept = [vm, FormVar('T'), EdtQty, GetAccountAge]"), "ok");
    Close(first);

    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"ZelApi.kept[0].GetAccountAge()", "RuntimeError: script engine of this object is gone"},
        {"ZelApi.kept[3]()", "RuntimeError: script engine of this object is gone"},
        {"len(ZelApi.kept[1])", "RuntimeError: T : script engine of this object is gone"},
        {"ZelApi.kept[1][0]", "RuntimeError: T : script engine of this object is gone"},
        {"ZelApi.kept[2].TEXT", "RuntimeError: EdtQty : script engine of this object is gone"},
    };
    // The probes run in the second screen, whose engine is still alive, so the errors come from
    // the kept objects. The variable and the control put their own name before the message, while
    // the VM and the bound function do not.
    for (const auto& c : cases)
        EXPECT_EQ(Probe(second, c.expression), c.expected) << c.expression;

    // A variable kept across its form's reload raises too: the form no longer holds it.
    EXPECT_EQ(Run(second, "ZelApi.kept = [FormVar('T')]"), "ok");
    // The engine lives on here and just the form's content is replaced, so the message differs
    // from the one for an engine that is gone.
    second.form->ClearAll();
    // The new form has no variable T but carries the probe functions again, because the next line
    // calls probe in the reloaded script.
    std::string text =
        "<FORM CODE=\"S002\"><SCRIPT><SOURCE><![CDATA[" + kProbes + "]]></SOURCE></SCRIPT></FORM>";
    second.form->Load(text);
    EXPECT_EQ(Probe(second, "ZelApi.kept[0].GetSize()"), "RuntimeError: [T] Formvar not found");
    // The module outlives the screen, so the list is deleted to keep its objects from reaching
    // later tests.
    Run(second, "del ZelApi.kept");
}

namespace {
// The VM methods in the order scripts see them.
const char* const kVMOrder[] = {
    "MessageBox", "SendRequest", "SendRequestAsync", "SendNextRequest", "SendPrevRequest", "SetProperty",
    "GetProperty", "InvalidData", "RunDialog", "CloseDialog", "CloseMe", "SetActiveForm", "OnShowFullScreen",
    "GetDialogInArgs", "RunFolderBrowser", "RunFileDlg", "UpdateData", "UpdateFormVar", "TRACEP",
    "LoadCodeTable", "LoadOptCode", "LoadOptShortCode", "LoadFuShortCode", "LoadFieldData",
    "LoadFieldDataAtCond", "GetCodeType", "IntrLoadFile", "IntrSaveFile", "IsFileExist", "CodeToName",
    "MiniTaryIcon", "RTSet", "Beep", "Resize", "RedrawForm", "IsZoomed", "CalcDaebi", "LoadAccountList",
    "GetZelDir", "GetParentVM", "GetFormCtrlVM", "GetFormVM", "OpenForm", "CanOpenForm", "GetFormArg",
    "GetPriceFormat", "GetPriceDivide", "GetATMPriceFormat", "GetATMPriceDivide", "GetOpmPrice",
    "GetOrdPrice", "GetPriceUnit", "GetWebID", "SetGridCellFmt", "GetGridIndex", "MakeRank", "ConvVal",
    "RunInputDlg", "GetUserID", "GetUserName", "IsOffLine", "ShellExe", "IsHTS", "IsDKS", "IsLITE",
    "IsHTS_FU", "IsHTS_ST", "IsHTS_lite", "IsNET", "IsMVS", "IsVIP", "IsQuickline", "GetUserType",
    "GetServerDate", "GetServerTime", "CloseMain", "ChangeUserID", "GetOrgUserID", "GetUserIDNo",
    "GetUserPasswd", "GetCAPasswdByID", "GetCAPasswdByAcc", "ChangeCAPasswd", "ProcessCAInfo",
    "RemoveAllAccount", "GetUserIP", "SetUserDefData", "GetUserDefData", "GetDlgBarVM", "CSVToFormVar",
    "FormVarToCSV", "CalcUpDownColor", "CalcUpDownColorCur", "CalcCompareColor", "SetStrVal", "GetStrVal",
    "SendGlobalMsg", "GetCmbTxt", "MakeSameSize", "MakeSameSizeZero", "LoadAccountName", "UpdateDKSUserInfo",
    "SetDKSUserInfoByAccnt", "GetOTCPref", "GetWantedData", "FindStrategy", "FormVarToChartData",
    "ChartDataToFormVar", "PlayWave", "MakeInternetBankPage", "GetFocus", "SetFocus", "GetOptionAtm",
    "ListToVar", "VarToList", "RunColorDlg", "GetColorList", "SetCurColor", "SaveColorFile",
    "GetCurColorFile", "ApplyColorPal", "GetColorListFromFile", "GetColorString", "AddHistory",
    "SetCtrlArgs", "GetStockOpCode", "LoadBankAccount", "GetBankAccount", "ReuseSameTR", "MoveForm",
    "SetFocusRelayKeyMessage", "DoUserSearchDlg", "ShowMainApp", "ResetReal", "DoSysTradeDlg", "CreateDB",
    "CreateTable", "CloseDB", "CloseTable", "WaitIdle", "CancelDB", "CvtBCD", "CvtInt", "DLSave", "DLCheck",
    "VerifyData", "CloseDisable", "DelField", "GetSystemTime", "GetDayOfWeek", "CalcUpDownColorEx",
    "CalcUpDownColorCurEx", "CalcCompareColorEx", "SetUserCompScreen", "GetUserCompScreen",
    "GetUserCompInfo", "GetFormName", "GetFormTrCode", "GetFileTrCode", "GetFormSeq", "UploadFile",
    "DownloadFile", "DownloadFile2", "SortFormVar", "OrderCheckAndSetVal", "ParsePreviewData",
    "IsAutoOrderGrade", "RemoveFile", "GetCaData", "GetCaDataByID", "alpha", "gamma", "GetSCode",
    "ChangeFOCode", "sqrt", "CheckCAPasswd", "GetHttpContent", "GetIDNumByAcc", "GetDayTradeByAcc",
    "GetUpDownOpmPrice", "GetUserLevel", "SetATMGridCellFmt", "LoadOptionAtStock", "GetGBXML",
    "GetRecentFuture", "CheckAccount", "ReloadZelUISetting", "LoadWarrantyStock", "GetGBXMLByHostName",
    "SetClipboard", "GetIndQuoteXML", "DelRequestData", "GetAccountList", "AddToAccountList",
    "DelFromAccountList", "GetProfileString", "GetFOOctFlag", "GetSpeedFlag", "GetGroupFlag", "GetAccFlag",
    "GetFOAccount", "GetColor", "GetDksCTIStockForm", "GetDksCTIFutureForm", "GetDksCTISubBrokerForm",
    "LoadSettings", "DumpBitmap", "GetAccountAge",
};
} // namespace

TEST_F(ZelApiTest, VMHoldsTheDesignedMethodsInTheirOrder) {
    // Guards the table itself: a name dropped from or added to it by mistake fails here, before a
    // screen is opened.
    ASSERT_EQ(std::size(kVMOrder), 208u);
    Screen screen = OpenProbes();
    // The result is the printed form of a Python list, with the names in the order of the type's
    // dictionary and its double-underscore entries left out.
    const std::string listed = Probe(screen, "[n for n in type(vm).__dict__ if not n.startswith('__')]");
    std::vector<std::string> registered;
    // Quotes come in pairs: at stands on the opening one and end on the closing one. Moving at to
    // end makes the next search start behind the finished name.
    for (size_t at = listed.find('\''); at != std::string::npos; at = listed.find('\'', at + 1)) {
        const size_t end = listed.find('\'', at + 1);
        registered.push_back(listed.substr(at + 1, end - at - 1));
        at = end;
    }
    std::vector<std::string> expected;
    for (const char* name : kVMOrder) {
        const bool registeredHere = std::find(registered.begin(), registered.end(), name) != registered.end();
        // Each missing name is reported by itself and left out of expected, so the comparison
        // below is left to show extra names and a wrong order.
        EXPECT_TRUE(registeredHere) << name;
        if (registeredHere) expected.push_back(name);
    }
    // Only designed names, in the designed order, and each one reachable through dir(vm).
    EXPECT_EQ(registered, expected);
    // The printed list is valid Python, so it is pasted back into the expression and checked
    // against dir(vm).
    EXPECT_EQ(Probe(screen, "[n for n in " + listed + " if n not in dir(vm)]"), "[]");
}
