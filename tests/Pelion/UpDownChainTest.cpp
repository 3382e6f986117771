// User screens to the broker's server and back, in the whole chain: a screen of the user's own
// runs the script functions that open the transfer dialog, the test fills it in and starts it
// through the client's test channel as a user would, and the demo broker stores the screen and
// hands it back under a new name.

#include "ScreenChain.h"

#include <fstream>
#include <regex>

namespace {

// A screen that transfers the user's screen u1.fgx: the lists are its form variables.
const char kTransferForm[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<FORM NAME="Transfer" CODE="T145">
	<RECT>0,0,300,120</RECT>
	<EVENT NAME="ONLOAD">OnLoad</EVENT>
	<EXFORMVAR>
		<FORMVAR TYPE="4" LEN="8">ID</FORMVAR>
		<FORMVAR TYPE="4" LEN="16">NAME</FORMVAR>
		<FORMVAR TYPE="4" LEN="16">CAPTION</FORMVAR>
		<FORMVAR TYPE="4" LEN="16">NEWNAME</FORMVAR>
		<FORMVAR TYPE="4" LEN="16">NEWCAPTION</FORMVAR>
	</EXFORMVAR>
	<CONTROL TYPE="ZelButton" NAME="Upload">
		<RECT>10,10,140,40</RECT><TEXT>上傳</TEXT>
		<EVENT NAME="CLICK">OnUpload</EVENT>
	</CONTROL>
	<CONTROL TYPE="ZelButton" NAME="Download">
		<RECT>150,10,290,40</RECT><TEXT>下載</TEXT>
		<EVENT NAME="CLICK">OnDownload</EVENT>
	</CONTROL>
	<SCRIPT>
		<SOURCE><![CDATA[
def OnLoad():
    FormVar("EXFORMVAR.ID")[0] = "U01"
    FormVar("EXFORMVAR.NAME")[0] = "u1.fgx"
    FormVar("EXFORMVAR.CAPTION")[0] = "我的畫面"
    FormVar("EXFORMVAR.NEWNAME")[0] = "u9.fgx"
    FormVar("EXFORMVAR.NEWCAPTION")[0] = "新的畫面"


def OnUpload():
    UploadFile("EXFORMVAR.ID", "EXFORMVAR.NAME", "EXFORMVAR.CAPTION")


def OnDownload():
    DownloadFile2("EXFORMVAR.ID", "EXFORMVAR.NAME", "EXFORMVAR.CAPTION", "EXFORMVAR.NEWNAME",
                  "EXFORMVAR.NEWCAPTION")
]]></SOURCE>
		<BINARY></BINARY>
	</SCRIPT>
</FORM>
)";

// The user's composed screen, with two sub-screens.
const char kUserScreen[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<FORM NAME="u1" CODE="u1">
	<RECT>0,0,400,300</RECT>
	<USERTRCODE>u1</USERTRCODE>
	<CONTROL TYPE="ZelFormCtrl" NAME="Left"><RECT>0,0,200,300</RECT><FORMNAME>1101</FORMNAME></CONTROL>
	<CONTROL TYPE="ZelFormCtrl" NAME="Right"><RECT>200,0,400,300</RECT><FORMNAME>1201</FORMNAME></CONTROL>
</FORM>
)";

class UpDownChain : public CScreenChainTest {
protected:
    void BeforeStart() override {
        const std::filesystem::path root(m_root);
        std::ofstream(root / "Form" / "T145.xml") << kTransferForm;
        Pack(root / "Form" / "T145.xml", root / "Form" / "T145.fgx");
        std::ofstream(root / "Form" / "u1.xml") << kUserScreen;
        Pack(root / "Form" / "u1.xml", root / "Form" / "u1.fgx");
        // The screen joins the menu as a hidden node, as a shipped screen that no menu shows.
        const std::filesystem::path menu = root / "Data" / "ZelMenu.xml";
        std::string text = Read(menu);
        const std::string node =
            "    <NODE TRCODE=\"T145\" TYPE=\"FORM\" DISP=\"N\" GRADE=\"601A0208\" FILE=\"T145.xml\" "
            "MULTI=\"N\" HITCOUNT=\"FALSE\">Transfer</NODE>\n  </NODE>\n</ZELMENU>";
        const size_t end = text.rfind("  </NODE>\n</ZELMENU>");
        ASSERT_NE(end, std::string::npos);
        text.replace(end, std::string::npos, node + "\n");
        std::ofstream(menu, std::ios::binary) << text;
    }
    static void Pack(const std::filesystem::path& xml, const std::filesystem::path& fgx) {
        QProcess tool;
        tool.start(QString(ZEL_BINARY_DIR) + "/Bin/fgx",
                   {"pack", "0", QString::fromStdString(xml.string()), QString::fromStdString(fgx.string())});
        ASSERT_TRUE(tool.waitForFinished(30000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }
    // Runs one transfer through the dialog a button of the screen opens; the log's last line.
    std::string Transfer(const char* button, const char* picture) {
        CScreenDriver& d = m_driver;
        d({"click", "T145", button});
        std::string answer;
        EXPECT_TRUE(d.Until({"text", "modal", "21386"}, [](const std::string&) { return true; }, 30000, &answer))
            << answer << Log();
        // Only an upload asks for its author and description.
        const bool upload = std::string(button) == "Upload";
        EXPECT_EQ(d({"text", "modal", "21163"}).rfind("(disabled)", 0) == 0, !upload);
        if (upload) {
            d({"set", "modal", "21163", "tester"});
            d({"set", "modal", "21172", "screens of the chain test"});
        }
        d({"click", "modal", "21386"});
        std::string log;
        EXPECT_TRUE(d.Until(
            {"text", "modal", "21281"},
            [](const std::string& v) { return v.find("成功") != std::string::npos || v.find("錯誤") != std::string::npos; },
            60000, &log))
            << log << Log();
        d.Picture("modal", picture);
        d({"click", "modal", "2"});
        EXPECT_TRUE(WaitFor([&] { return !d.Ask({"text", "modal", "21386"}, answer); }, 30000));
        return log.substr(log.rfind('\t') + 1);
    }
};

TEST_F(UpDownChain, AUserScreenGoesUpAndComesBackUnderANewName) {
    CScreenDriver& d = m_driver;
    d({"open", "T145"});
    ASSERT_TRUE(d.Until({"var", "T145", "EXFORMVAR.NAME"}, [](const std::string& v) { return v.find("u1.fgx") == 0; },
                        30000))
        << Log();

    EXPECT_EQ(Transfer("Upload", "updownloader_upload"), "上傳成功");
    EXPECT_EQ(Transfer("Download", "updownloader_download"), "下載成功");

    // The screen came back as u9, marked with its new number and listed under its new caption.
    const std::filesystem::path root(m_root);
    EXPECT_TRUE(std::filesystem::exists(root / "Form" / "u9.fgx"));
    std::filesystem::path listed, stored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "Data"))
        if (entry.path().filename() == "UserTr.csv") listed = entry.path();
        else if (entry.path().parent_path().filename() == "UserCompScreen" && entry.path().extension() == ".xml")
            stored = entry.path();
    ASSERT_FALSE(listed.empty()) << "no UserTr.csv";
    EXPECT_NE(Read(listed).find("u9"), std::string::npos) << Read(listed);
    ASSERT_FALSE(stored.empty()) << "no stored screen";
    EXPECT_TRUE(std::regex_search(Read(stored), std::regex("<USERTRCODE>\\s*u9\\s*</USERTRCODE>"))) << Read(stored);
}

} // namespace
