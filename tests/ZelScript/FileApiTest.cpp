// The VM methods on the installation's files: interest lists packed by the codec, the per-user
// data lists, folders, profile values, existence and removal, the transfer dialog of user
// screens, and the bank page filled from its template. Names that would lead out of their
// folder touch nothing.

#include "UserApiFixture.h"

namespace {
// The variable names handed to both IntrSaveFile and IntrLoadFile. The calls want exactly these
// five slots: the refusal cases below pass four and six names and get -1.
const char* const kListVars = "GC,GN,MK,TO,SY";

// Wraps a path in single quotes so it can stand as a string literal inside a probed expression.
// Nothing is escaped, so a path holding a quote or backslash would change the expression.
std::string Py(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}
} // namespace

class FileApiTest : public UserApiTest {
protected:
    // V is a spare beside the five list variables: it receives the user data lists and serves as
    // the surplus sixth name in a refusal case.
    Screen OpenList() { return OpenVars({"GC", "GN", "MK", "TO", "SY", "V"}); }
    static std::filesystem::path UserDef() { return Root() / "Data" / "UserDef"; }
};

TEST_F(FileApiTest, InterestListKeepsPaddedSymbols) {
    Screen screen = OpenList();
    Fill(screen, "GC", {"G1"});
    Fill(screen, "GN", {"自選一"});
    Fill(screen, "MK", {"S", "F"});
    Fill(screen, "TO", {"1", "2"});
    // Trailing blanks and the markup characters & and < must come back unchanged, so these items
    // would expose any trimming or missing escaping on the way through the file.
    Fill(screen, "SY", {"2330  ", "TX 12&<"});
    const std::filesystem::path file = Root() / "Data" / "UserDef" / "Intr1.fgx";
    std::filesystem::create_directories(file.parent_path());
    EXPECT_EQ(Probe(screen, "IntrSaveFile(" + Py(file) + ", '" + kListVars + "')"), "1");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(Root() / "Data" / "UserDef" / "Intr1.xml")); // packed, then removed
    // Overwriting all five variables first means the comparisons after loading can pass only if
    // the load replaced the contents, not because the saved values were still there.
    for (const char* name : {"GC", "GN", "MK", "TO", "SY"})
        Fill(screen, name, {"old"});
    EXPECT_EQ(Probe(screen, "IntrLoadFile(" + Py(file) + ", '" + kListVars + "')"), "1");
    EXPECT_EQ(Items(screen, "GC"), std::vector<std::string>{"G1"});
    EXPECT_EQ(Items(screen, "GN"), std::vector<std::string>{"自選一"});
    EXPECT_EQ(Items(screen, "MK"), (std::vector<std::string>{"S", "F"}));
    EXPECT_EQ(Items(screen, "TO"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Items(screen, "SY"), (std::vector<std::string>{"2330  ", "TX 12&<"}));
    EXPECT_TRUE(PromptTexts().empty());
}

TEST_F(FileApiTest, InterestListRefusals) {
    Screen screen = OpenList();
    Fill(screen, "SY", {"2330"});
    const std::filesystem::path file = Root() / "Data" / "Intr2.fgx";
    const struct {
        std::string expression;
        std::string result;
        // Left empty, the box text is not checked at all; the X case therefore proves the error
        // result but says nothing about prompts.
        std::string box;
    } cases[] = {
        {"IntrSaveFile(" + Py(file) + ", 'GC,GN,MK,TO')", "-1", "IntrSaveFile(): Bad arument format"},
        {"IntrLoadFile(" + Py(file) + ", 'GC,GN,MK,TO,SY,V')", "-1", "IntrLoadFile(): Bad arument format"},
        {"IntrSaveFile(" + Py(Root() / "Data" / "Intr2.xml") + ", '" + kListVars + "')", "-1",
         "Not supported file type."},
        {"IntrSaveFile('/tmp/../tmp/outside.fgx', '" + std::string(kListVars) + "')", "-1", "File open error"},
        {"IntrSaveFile(" + Py(Root() / "Data" / ".." / ".." / "up.fgx") + ", '" + kListVars + "')", "-1",
         "File open error"},
        {"IntrLoadFile(" + Py(Root() / "Data" / "none.fgx") + ", '" + kListVars + "')", "-1", "File open error"},
        {"IntrSaveFile(" + Py(file) + ", 'GC,GN,MK,TO,X')", "RuntimeError: [X] Formvar not found", ""},
    };
    for (const auto& c : cases) {
        // Prompts pile up across calls, so they are cleared for each case; the comparison below
        // then demands exactly one box from this call.
        m_prompts.prompts.clear();
        EXPECT_EQ(Probe(screen, c.expression), c.result) << c.expression;
        if (!c.box.empty()) {
            EXPECT_EQ(PromptTexts(), std::vector<std::string>{c.box}) << c.expression;
        }
    }
    // Neither the four-name save nor the one with the unknown variable X may leave a file behind,
    // even though both were given a valid path.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists("/tmp/outside.fgx"));
    // Data/../../up.fgx climbs two levels from Data, which lands beside the root folder, so that
    // is where a stray file would show.
    EXPECT_FALSE(std::filesystem::exists(Root().parent_path() / "up.fgx"));

    // A file whose first element is no group loads as an empty list.
    std::ofstream(Root() / "Data" / "Other.xml") << "<INTREREST><LIST CODE='x'/><GROUP CODE='y'/></INTREREST>";
    // GC now holds "old" and SY still holds "2330" from the start, so the empty lists below show
    // that loading clears earlier items.
    Fill(screen, "GC", {"old"});
    EXPECT_EQ(Probe(screen, "IntrLoadFile(" + Py(Root() / "Data" / "Other.xml") + ", '" + kListVars + "')"), "1");
    for (const char* name : {"GC", "GN", "MK", "TO", "SY"})
        EXPECT_TRUE(Items(screen, name).empty()) << name;
}

TEST_F(FileApiTest, UserDataListsAreReplacedAndRemoved) {
    Screen screen = OpenList();
    const std::filesystem::path file = UserDef() / "my.xml";
    // A leftover file would make the next read return 1, so it is removed before testing the
    // missing-file result.
    std::filesystem::remove(file);
    EXPECT_EQ(Probe(screen, "GetUserDefData('my.xml', 'Fav', 'V')"), "0"); // no file yet
    // No variable is called 台積電, so the text itself is stored as a one-item list; the later call
    // with 'SY' stores that variable's items instead.
    EXPECT_EQ(Probe(screen, "SetUserDefData('my.xml', 'Fav', '台積電')"), "1");
    Fill(screen, "SY", {"2330", "2317"});
    EXPECT_EQ(Probe(screen, "SetUserDefData('my.xml', 'Codes', 'SY')"), "1");
    EXPECT_EQ(Probe(screen, "GetUserDefData('my.xml', 'Fav', 'V')"), "1");
    EXPECT_EQ(Items(screen, "V"), std::vector<std::string>{"台積電"});
    // The stored list goes from two codes to one. Reading back exactly "1101" rules out appending
    // as well as leftovers from the longer list.
    Fill(screen, "SY", {"1101"});
    EXPECT_EQ(Probe(screen, "SetUserDefData('my.xml', 'Codes', 'SY')"), "1"); // replaces the list
    EXPECT_EQ(Probe(screen, "GetUserDefData('my.xml', 'Codes', 'V')"), "1");
    EXPECT_EQ(Items(screen, "V"), std::vector<std::string>{"1101"});
    // The fourth argument 1 removes the list. Reading it afterwards still gives 1, with V emptied,
    // because the file exists; 0 was the answer when there was no file.
    EXPECT_EQ(Probe(screen, "SetUserDefData('my.xml', 'Fav', '', 1)"), "1");
    EXPECT_EQ(Probe(screen, "GetUserDefData('my.xml', 'Fav', 'V')"), "1");
    EXPECT_TRUE(Items(screen, "V").empty());
    // Also the reference for the refused calls below, after which the file must still have
    // identical content.
    const std::string saved = ReadFile(file);
    EXPECT_EQ(saved.find("Fav"), std::string::npos);
    EXPECT_NE(saved.find("1101"), std::string::npos);
    EXPECT_EQ(Probe(screen, "GetUserDefData('my.xml', 'Fav', 'Nope')"), "0");

    // Names that lead elsewhere, and keys that are no element names, change nothing.
    for (const char* call : {"SetUserDefData('../my.xml', 'K', 'x')", "SetUserDefData('/tmp/u.xml', 'K', 'x')",
                             "SetUserDefData('my.xml', 'a b', 'x')", "SetUserDefData('my.xml', '', 'x')",
                             "GetUserDefData('..', 'K', 'V')"})
        EXPECT_EQ(Probe(screen, call), "0") << call;
    EXPECT_EQ(ReadFile(file), saved);
    // From the UserDef folder, '../my.xml' would resolve to this path.
    EXPECT_FALSE(std::filesystem::exists(Root() / "Data" / "my.xml"));
}

TEST_F(FileApiTest, FoldersProfilesAndFiles) {
    Screen screen = OpenList();
    // An empty folder stands for the main directory itself. Kinds are matched with case: "DATA"
    // gives the Data folder, while "data" falls back to the main directory just as "" does.
    const struct {
        const char* kind;
        std::filesystem::path folder;
    } folders[] = {{"DATA", "Data"}, {"TEMP", "Temp"}, {"IMAGE", "Image"}, {"BIN", "Bin"},
                   {"FORM", "Form"}, {"data", ""},     {"", ""}};
    for (const auto& f : folders) {
        const std::string expected = f.folder.empty() ? CEnvMgr::GetMainDir() : CEnvMgr::GetMainDir() + "/" + f.folder.string();
        EXPECT_EQ(Probe(screen, std::string("GetZelDir('") + f.kind + "')"), "'" + expected + "'") << f.kind;
    }

    std::ofstream(Root() / "Data" / "Site.ini") << "[Main]\r\nHost = quote.example\r\nLong=" << std::string(400, 'x')
                                                 << "\r\n";
    // Section and key match regardless of case, and the blanks around the equals sign are not part
    // of the value.
    EXPECT_EQ(Probe(screen, "GetProfileString('Site.ini', 'main', 'HOST')"), "'quote.example'");
    // The stored value has 400 characters and comes back cut to 299.
    EXPECT_EQ(Probe(screen, "len(GetProfileString('Site.ini', 'Main', 'Long'))"), "299");
    // A missing key, a missing file and a name containing a path all give an empty string. The
    // third would reach the existing Site.ini and a real key, so its empty result comes from
    // refusing the name.
    EXPECT_EQ(Probe(screen, "[GetProfileString('Site.ini', 'Main', 'none'), GetProfileString('No.ini', 'a', 'b'), "
                            "GetProfileString('../Data/Site.ini', 'Main', 'Host')]"),
              "['', '', '']");

    const std::filesystem::path doomed = Root() / "Temp" / "doomed.txt";
    std::ofstream(doomed) << "x";
    // Placed next to the root, not in it, and named after the root folder so that runs with
    // different roots do not collide.
    const std::filesystem::path outside = Root().parent_path() / ("outside-" + Root().filename().string());
    std::ofstream(outside) << "x";
    EXPECT_EQ(Probe(screen, "[IsFileExist(" + Py(doomed) + "), IsFileExist(" + Py(outside) + ")]"), "[1, 0]");
    // RemoveFile returns None whether or not it removed anything, so the outcome can only be read
    // from the disk checks that follow: the file inside goes, while the outside file and the
    // folder stay.
    EXPECT_EQ(Probe(screen, "[RemoveFile(" + Py(doomed) + "), RemoveFile(" + Py(outside) + "), RemoveFile(" +
                                Py(Root() / "Temp") + ")]"),
              "[None, None, None]");
    EXPECT_FALSE(std::filesystem::exists(doomed));
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::exists(Root() / "Temp"));
    EXPECT_EQ(Probe(screen, "IsFileExist(" + Py(doomed) + ")"), "0");
    // This file lies outside the root, so the test deletes it itself. The checks above are
    // EXPECTs, which do not end the test, so a failed one still lets this run.
    std::filesystem::remove(outside);
}

TEST_F(FileApiTest, TransfersRunTheDialogWithTheVariables) {
    Screen screen = OpenVars({"ID", "FN", "CP", "NF", "NC"});
    // Nothing named: the dialog is made and given back unused.
    EXPECT_EQ(Probe(screen, "UploadFile('ID', 'FN', 'CP')"), "None");
    EXPECT_EQ(m_dialogs->log, (std::vector<std::string>{"create UpDownloader", "destroy UpDownloader"}));
    m_dialogs->log.clear();
    // One filled variable is enough for the dialog to be run instead of being destroyed straight
    // after creation.
    Fill(screen, "CP", {"我的畫面"});
    EXPECT_EQ(Probe(screen, "DownloadFile2('ID', 'FN', 'CP', 'NF', 'NC')"), "None");
    // The order matters: the frame, the transfer type and the variables are all handed over before
    // "modal", and the dialog is destroyed only after it returns.
    EXPECT_EQ(m_dialogs->log,
              (std::vector<std::string>{"create UpDownloader", "ptr ZELMAINFRAME", "set TYPE=DOWNLOAD", "ptr FV_ID",
                                        "ptr FV_FORMNAME", "ptr FV_CAPTION", "ptr FV_CHG_FORMNAME",
                                        "ptr FV_CHG_CAPTION", "modal", "destroy UpDownloader"}));
    // The dialog gets the form's own variable objects, not copies, so the pointers are compared by
    // identity.
    EXPECT_EQ(m_dialogs->pointers["FV_CAPTION"], screen.form->GetFormVar("CP"));
    EXPECT_EQ(m_dialogs->pointers["FV_CHG_FORMNAME"], screen.form->GetFormVar("NF"));
    EXPECT_EQ(m_dialogs->pointers["ZELMAINFRAME"], s_frame);
    m_dialogs->log.clear();
    EXPECT_EQ(Probe(screen, "UploadFile('ID', 'FN', 'CP')"), "None");
    // Entry 2 follows "create" and the frame pointer. It exists only because CP is still filled;
    // an unused dialog logs just two entries.
    EXPECT_EQ(m_dialogs->log[2], "set TYPE=UPLOAD");
    EXPECT_EQ(Probe(screen, "DownloadFile('ID', 'X', 'CP')"), "RuntimeError: [X] Formvar not found");

    // Makes dialog creation fail. The script still sees None, so the error prompt is the only sign
    // of it.
    m_dialogs->create = false;
    EXPECT_EQ(Probe(screen, "DownloadFile('ID', 'FN', 'CP')"), "None");
    // An ASSERT, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(m_prompts.prompts.empty());
    EXPECT_EQ(m_prompts.prompts.back().text, "Can't create UpDownloader Dialog");
    EXPECT_EQ(m_prompts.prompts.back().caption, "Error");
}

TEST_F(FileApiTest, BankPageFromItsTemplate) {
    Screen screen = OpenList();
    std::ofstream(Root() / "Data" / "Bank1.ctx")
        << "<p>[r.idno]/[v.bank_account]/[v.A][v.A]/[v.B]/[v.Seckey]</p>";
    const std::string page = CEnvMgr::GetDataUserDir() + "/Bank1.html";
    EXPECT_EQ(Probe(screen, "MakeInternetBankPage('Bank1', 'A1', '812-9', 'x', 'y', 'K')"), "'" + page + "'");
    // Arguments fill the placeholders in order: A1, 812-9, x, y, K. [v.A] appears twice and
    // becomes "xx", so every occurrence is replaced, not just the first.
    EXPECT_EQ(ReadFile(Root() / "Data" / "UserDef" / "Bank1.html"), "<p>A1/812-9/xx/y/K</p>");
    EXPECT_EQ(Probe(screen, "MakeInternetBankPage('None', '', '', '', '', '')"), "RuntimeError: file open error");
    // This path leads to the Bank1 template that was just used successfully, so the failure comes
    // from the form of the name, not from a missing file.
    EXPECT_EQ(Probe(screen, "MakeInternetBankPage('../Data/Bank1', '', '', '', '', '')"),
              "RuntimeError: file open error");
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"file open error", "file open error"}));
    // A page that cannot be written gives no path.
    std::filesystem::create_directories(Root() / "Data" / "UserDef" / "Bank2.html");
    std::ofstream(Root() / "Data" / "Bank2.ctx") << "x";
    EXPECT_EQ(Probe(screen, "MakeInternetBankPage('Bank2', '', '', '', '', '')"), "''");
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(PromptTexts().back().rfind("write file open error : ", 0), 0u);
}
