// Opening form files and text, writing them back, and what the reader does with faulty input.
#include "FormFixture.h"
#include "ZelCommon/text/LiteralText.h"
#include "ZelForm/FormLimits.h"
#include "IZelCmpr.h"
#include "IZelFormVar.h"
#include "MainFrameDouble.h"
#include "MainProcDouble.h"
#include "ZelCommon/paint/FormColor.h"

namespace {

class FormFile : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        std::filesystem::create_symlink(std::string(ZEL_BINARY_DIR) + "/Bin/libZelCmpr.so",
                                        m_root.path() / "Bin" / "libZelCmpr.so");
        // The version check goes through the main program, which counts every file up to date;
        // it brings the start palette with it.
        std::filesystem::copy_file(std::string(ZEL_SOURCE_DIR) + "/installation/Data/ColorPal1.xml",
                                   m_root.path() / "Data" / "ColorPal1.xml");
        m_frame->SetMainWindow(&m_proc);
    }
    void TearDown() override {
        FormTest::TearDown();
        CFormColor::Reset();
    }
    // The fixture packed as "<name>.fgx" in Form, the compressed twin the client ships.
    std::string PackFixture(const std::string& name) {
        std::filesystem::create_directories(m_root.path() / "Form");
        const std::string fgx = (m_root.path() / "Form" / (name + ".fgx")).string();
        IZelCmpr* codec = m_frame->GetZelCmpr();
        EXPECT_NE(codec, nullptr);
        if (codec) codec->EncodeFile(fgx.c_str(), Fixture("Quote.xml").c_str(), kZelCmprLocalVersion, 0);
        return fgx;
    }
    CMainProcDouble m_proc;
};

TEST_F(FormFile, BuildsTheFixtureByLoadAndByOpenAndWritesTheGoldenFile) {
    const std::string golden = ReadFile(Fixture("Quote.golden.xml"));
    ASSERT_FALSE(golden.empty());
    enum Mode { ByLoad, ByOpenInTestRun, ByOpenThroughTheCache };
    for (Mode mode : {ByLoad, ByOpenInTestRun, ByOpenThroughTheCache}) {
        SCOPED_TRACE(mode);
        CZelForm& form = MakeForm();
        m_script = CScriptRecorder();
        form.Init(m_frame, &m_script, nullptr, &m_frame->GetControlInfo());
        if (mode == ByLoad) {
            std::string text = ReadFile(Fixture("Quote.xml"));
            form.SetFileName("/forms/Quote.xml");
            form.Load(text);
        } else {
            PackFixture("Quote");
            // Run mode reads the .fgx twin of a ".xml" name; the test run skips the version
            // check and the cache, which the main program (up to date) and the frame's parsed-file
            // cache serve otherwise.
            form.SetFileName((m_root.path() / "Form" / "Quote.xml").string());
            form.SetTestRunMode(mode == ByOpenInTestRun);
            ASSERT_EQ(form.Open(1), 1);
        }
        EXPECT_TRUE(PromptTexts().empty()) << PromptTexts().front();
        EXPECT_EQ(form.GetControls().size(), 3u);
        EXPECT_EQ(form.GetFormCode(), "Q001");
        EXPECT_EQ(form.GetControlName(), "Quote"); // root attribute "name" in lower case
        EXPECT_EQ(m_script.owner, &form);
        EXPECT_NE(m_script.source.find("def OnOK():"), std::string::npos);
        EXPECT_EQ(m_script.bound, 3u);
        ASSERT_NE(form.GetControl("BtnOK"), nullptr);
        EXPECT_EQ(form.GetControl("BtnOK")->GetHwnd()->parentWidget(), m_host.get());
        EXPECT_EQ(form.GetRefColor().size(), 1u);
        EXPECT_EQ(Written(form), golden);
        form.ClearAll();
    }
}

TEST_F(FormFile, WrittenFormReadsBackToTheSameFile) {
    CZelForm& form = MakeForm();
    std::string text = ReadFile(Fixture("Quote.xml"));
    form.SetFileName("Quote.xml");
    form.Load(text);
    std::string first = Written(form);
    form.ClearAll();
    std::filesystem::path saved = m_root.Write("Form/Again.XML", first);
    form.SetFileName(saved.string());
    form.SetTestRunMode(1);
    ASSERT_EQ(form.Open(0), 1);
    form.SetFileName("Quote.xml");
    EXPECT_EQ(Written(form), first);
}

TEST_F(FormFile, RunModeNamesAndTheVersionCheck) {
    struct VersionFrame : CMainFrameDouble {
        int ProcessVersion(const std::string& path) override {
            paths.push_back(path);
            return answer;
        }
        std::vector<std::string> paths;
        int answer = 0;
    } frame;
    std::string upper = CopyFixture("Quote.xml", "Upper.XML");
    struct Case {
        std::string file;
        int answer;
        int testRun;
        int testRunMain;
        int opened;
        const char* checked; // the name handed to the version check, or null when skipped
    } cases[] = {
        {upper, 1, 0, 0, 1, "Upper.XML"}, // upper-case extension opened as named
        {upper, 0, 0, 0, 0, "Upper.XML"}, // refused update: no message, nothing built
        {upper, -3, 0, 0, 0, "Upper.XML"},
        {upper, 0, 1, 0, 1, nullptr}, // the designer's test runs skip the check
        {upper, 0, 0, 1, 1, nullptr},
        {m_root.str() + "/Form/Missing.xml", 1, 0, 0, 0, "Missing.fgx"}, // the twin is not looked for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " answer " + std::to_string(c.answer));
        frame.paths.clear();
        frame.answer = c.answer;
        m_prompts.prompts.clear();
        CZelForm form;
        form.Init(&frame, nullptr, nullptr, &m_frame->GetControlInfo());
        form.SetFileName(c.file);
        form.SetTestRunMode(c.testRun);
        form.SetTestRunModeMain(c.testRunMain);
        EXPECT_EQ(form.Open(0), c.opened);
        EXPECT_EQ(form.GetControls().size(), c.opened ? 3u : 0u);
        if (c.checked) {
            ASSERT_EQ(frame.paths.size(), 1u);
            EXPECT_TRUE(frame.paths[0].ends_with(c.checked)) << frame.paths[0];
        } else {
            EXPECT_TRUE(frame.paths.empty());
        }
        if (c.answer <= 0 && c.checked) {
            EXPECT_TRUE(m_prompts.prompts.empty());
        }
        form.ClearAll();
    }
}

TEST_F(FormFile, FaultyElementsAreReportedOrSkippedAndTheRestIsBuilt) {
    struct Case {
        const char* body;
        std::vector<std::string> prompts;
        std::vector<std::string> controls;
    } cases[] = {
        {"<CONTROL TYPE='ZelButton'/><CONTROL NAME='B'/><CONTROL/><CONTROL TYPE='ZelButton' NAME='A'/>",
         {"<control> tag require TYPE, NAME attribute.\n2 more faults were found in <control> tags."},
         {"A"}},
        {"<CONTROL TYPE='ZelNoSuchType' NAME='X'/><CONTROL type='ZelText' name='T'/>", {}, {"T"}},
        {"<CONTROL TYPE='ZelText' NAME='T'><CAPTION>one</CAPTION></CONTROL>"
         "<CONTROL TYPE='ZelButton' NAME='T'/>",
         {"(T) control name already used."},
         {"T"}},
        {"loose text<!-- note --><UNKNOWN><CONTROL TYPE='ZelText' NAME='Inner'/></UNKNOWN>", {}, {}},
        {"<EXFORMVAR><FORMVAR TYPE='9' LEN='4'>BAD</FORMVAR></EXFORMVAR>",
         {"ZelFormVar module cannot found"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        m_prompts.prompts.clear();
        CZelForm& form = MakeForm();
        std::string text = std::string("<FORM NAME='F'>") + c.body + "</FORM>";
        form.Load(text);
        EXPECT_EQ(PromptTexts(), c.prompts);
        std::vector<std::string> names;
        for (const auto& [name, control] : form.GetControls())
            names.push_back(name);
        EXPECT_EQ(names, c.controls);
        form.ClearAll();
    }
    // A damaged form's thousands of faulty controls are told in one box, its first fault's.
    std::string damaged = "<FORM>";
    for (int i = 0; i < 5000; ++i) // the most controls a form may hold
        damaged += i % 2 ? "<CONTROL TYPE='ZelButton'/>" : "<CONTROL NAME='N'/>";
    damaged += "<SCRIPT><SOURCE>built = 1</SOURCE></SCRIPT></FORM>";
    m_prompts.prompts.clear();
    CZelForm& damagedForm = MakeForm();
    damagedForm.Load(damaged);
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"<control> tag require TYPE, NAME attribute.\n"
                                                      "4999 more faults were found in <control> tags."});
    EXPECT_TRUE(damagedForm.GetControls().empty());
    EXPECT_EQ(m_script.source, "built = 1"); // the rest of the form is built
    // The next load tells of its own faults only.
    damagedForm.ClearAll();
    m_prompts.prompts.clear();
    std::string duplicate = "<FORM><CONTROL TYPE='ZelText' NAME='T'/><CONTROL TYPE='ZelButton' NAME='T'/></FORM>";
    damagedForm.Load(duplicate);
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"(T) control name already used."});
    damagedForm.ClearAll();

    // The first of two controls of one name is the one kept.
    CZelForm& form = MakeForm();
    std::string text = "<FORM><CONTROL TYPE='ZelText' NAME='T'><CAPTION>one</CAPTION></CONTROL>"
                       "<CONTROL TYPE='ZelButton' NAME='T'/></FORM>";
    form.Load(text);
    EXPECT_EQ(form.GetControl("T")->GetControlClass(), "ZelText");
}

// Controls kept with a fault met while they are read or created, and colour rules whose condition
// names no variable, are told in the form's one box too; a single fault is its own text.
TEST_F(FormFile, FaultsOfKeptControlsAreToldInOneBox) {
    const std::string missingItems = CEnvMgr::GetDataDir() + "/cmb/none0.txt";
    struct Case {
        const char* element; // # stands for the element's number
        std::string first;
        bool control;        // a CONTROL element, else a colour rule
    } cases[] = {
        {"<CONTROL TYPE='ZelActiveXCtrl' NAME='C#'><PROGID>No.Such#</PROGID></CONTROL>",
         "Can not create active control No.Such0", true},
        {"<CONTROL TYPE='ZelText' NAME='C#'><EVENT>OnX</EVENT></CONTROL>", "event must has attribute.", true},
        {"<CONTROL TYPE='ZelCombo' NAME='C#'><ITEM><SOURCETYPE>1</SOURCETYPE><FILE>none#.txt</FILE></ITEM></CONTROL>",
         "CZelCombo::LoadData(): " + missingItems + " Path Not Found", true},
        {"<CONTROL TYPE='ZelSpinButton' NAME='C#'><BUDDY_CTRL>NONE</BUDDY_CTRL><AUTOBUDDY>1</AUTOBUDDY></CONTROL>",
         "ZelSpinButton Buddy : Can't Find Buddy Target.", true},
        {"<REFCOLOR><FORMVAR NAME='R#'><COND TYPE='2'><BASEFORMVAR>Q.NONE#</BASEFORMVAR>"
         "<COMP TYPE='LT'>0,255,0,0</COMP></COND></FORMVAR></REFCOLOR>",
         "Q.NONE0: Can not find", false},
    };
    for (const Case& c : cases) {
        for (int count : {1, 5000}) {
            SCOPED_TRACE(std::string(c.element) + " x" + std::to_string(count));
            std::string text = "<FORM>";
            for (int i = 0; i < count; ++i) {
                std::string element = c.element;
                for (size_t at; (at = element.find('#')) != std::string::npos;)
                    element.replace(at, 1, std::to_string(i));
                text += element;
            }
            text += "</FORM>";
            m_prompts.prompts.clear();
            CZelForm& form = MakeForm();
            form.Load(text);
            const std::string box = count == 1 ? c.first
                                               : c.first + "\n" + std::to_string(count - 1) + " more faults were found in " +
                                                     (c.control ? "<control> tags." : "the form's elements.");
            EXPECT_EQ(PromptTexts(), std::vector<std::string>{box});
            EXPECT_EQ(form.GetControls().size(), c.control ? static_cast<size_t>(count) : 0u);
            form.ClearAll();
        }
    }
    // Outside a build the fault is a box at once: a control given a new PROGID is created again.
    CZelForm& form = MakeForm();
    std::string text = "<FORM><CONTROL TYPE='ZelActiveXCtrl' NAME='X'/></FORM>";
    form.Load(text);
    m_prompts.prompts.clear();
    ASSERT_TRUE(form.GetControl("X")->SetPropA("PROGID", "Other.Ctl"));
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"Can not create active control Other.Ctl"});
}

TEST_F(FormFile, NothingToReadLeavesAnEmptyScriptAndNoControls) {
    CZelForm& form = MakeForm();
    // No file: the form is usable and named after its class.
    EXPECT_EQ(form.Open(0), 1);
    EXPECT_EQ(form.GetControlName(), "ZelForm1");
    EXPECT_EQ(m_script.loads, 1);

    std::string empty;
    form.Load(empty);
    EXPECT_EQ(m_script.loads, 2);
    EXPECT_EQ(m_script.source, "");

    std::string broken = "<FORM><CONTROL";
    form.Load(broken); // text that does not parse changes nothing
    EXPECT_EQ(m_script.loads, 2);

    form.SetFileName(m_root.str() + "/Form/None.XML");
    EXPECT_EQ(form.Open(0), 0);
    EXPECT_EQ(m_script.loads, 3);
    EXPECT_TRUE(form.GetControls().empty());
}

} // namespace

TEST_F(FormFile, FormsPastTheirLimitsOrUndecodableAreRefusedWithABox) {
    const auto form = [](size_t controls, const std::string& text) {
        std::string xml = "<FORM NAME='F' CODE='9001'>";
        for (size_t i = 0; i < controls; ++i)
            xml += "<CONTROL TYPE='ZelText' NAME='T" + std::to_string(i) + "'><TEXT>" + text + "</TEXT></CONTROL>";
        return xml + "</FORM>";
    };
    const std::string refused = Big5("畫面 9001 檔案過大或已損毀") + "\n";
    struct Case {
        std::string text;
        std::vector<std::string> prompts;
        size_t controls;
    } cases[] = {
        {form(5001, "a"), {refused + Big5("控制項超過 5000 個")}, 0},
        {form(1, std::string(zel::form::kMaxTextBytes + 1, 'x')),
         {refused + Big5("控制項的 TEXT 有 262145 位元組, 上限 262144 位元組")},
         0},
        {form(1, std::string(zel::form::kMaxTextBytes, 'x')), {}, 1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.controls);
        m_prompts.prompts.clear();
        CZelForm& built = MakeForm();
        built.Load(c.text);
        EXPECT_EQ(PromptTexts(), c.prompts);
        EXPECT_EQ(built.GetControls().size(), c.controls);
        built.ClearAll();
    }

    // Files the codec cannot unpack say so, through the frame's cache too; a missing one says
    // nothing (the version check fetches what is missing).
    const std::filesystem::path dir = m_root.path() / "Form";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "5001.fgx", std::ios::binary) << std::string("ZFGX\x01\0\0\0not a zlib stream", 26);
    {
        std::ofstream plain(dir / "5002.fgx", std::ios::binary);
        plain << "<FORM NAME='Big' CODE='5002'>";
    }
    std::filesystem::resize_file(dir / "5002.fgx", (64u << 20) + 1); // plain text past the form limit
    for (int useCache : {0, 1}) {
        for (const char* code : {"5001", "5002", "5003"}) {
            SCOPED_TRACE(std::string(code) + (useCache ? " through the cache" : ""));
            m_prompts.prompts.clear();
            CZelForm& opened = MakeForm();
            opened.SetFileName((dir / (std::string(code) + ".xml")).string());
            EXPECT_EQ(opened.Open(useCache), 0);
            EXPECT_EQ(PromptTexts(), std::string(code) == "5003"
                                         ? std::vector<std::string>{}
                                         : std::vector<std::string>{Big5("畫面 ") + code + Big5(" 檔案過大或已損毀")});
            EXPECT_TRUE(opened.GetControls().empty());
        }
    }
}
