// The form version keeper against a fake communications window that answers as the main
// program and the form main frame pass results on: copy-data id 5 with the result's byte form.
#include "FormVersionKeeper.h"
#include "ClientHeaders.h"
#include "GzipText.h"
#include "HeldPipe.h"
#include "IZelCmpr.h"
#include "NullDialog.h"
#include "KeeperFiles.h"
#include "MainFrameDouble.h"
#include "PromptRecorder.h"
#include "RequestResult.h"
#include "TempDir.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/text/LiteralText.h"
#include "ZelCommon/system/ModuleLoader.h"
#include "ZelMiscDlg/DialogFactory.h"
#include "ZelUserInfo.h"
#include "versign/VerSign.h"
#include "winmsg/WinMsg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

namespace {

// A form file: "ZFGX", the version at bytes 4 to 7, then any bytes.
std::string FormBytes(uint32_t version, const std::string& content) {
    std::string bytes = "ZFGX";
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char(version >> (8 * i)));
    return bytes + content;
}

struct Reply {
    int code = 0;
    std::string text;
    std::string body;
};

// The communications window: records each request body and answers it later through the
// keeper's window, or stays silent when the answer is none.
class Relay {
public:
    std::function<std::optional<Reply>(const std::string& body)> answer;
    std::vector<std::string> bodies;

    Relay()
        : m_window([this](const CMsg& msg) -> int64_t {
              ClientRequestHeader header;
              if (msg.message != zel::WM_COPYDATA || msg.copyId != 6 ||
                  !ClientRequestHeader::Read(reinterpret_cast<const uint8_t*>(msg.data.data()),
                                             msg.data.size(), header))
                  return 0;
              EXPECT_EQ(header.TrText(), "30002");
              EXPECT_EQ(header.requestKey, 0u);
              EXPECT_EQ(header.encrypt, 0);
              const std::string body(msg.data.substr(ClientRequestHeader::kSize));
              bodies.push_back(body);
              if (auto reply = answer(body))
                  QTimer::singleShot(
                      0, [this, reply = *reply, to = header.requesterWindow] { Send(to, reply); });
              return 1;
          }) {
        m_window.SetName(CEnvMgr::GetZelWndName("Zelta_PELION"));
    }

    // Answers as the main program and the frame pass a result on.
    void Send(zel::HWND to, const Reply& reply) {
        CRequestResult result;
        result.m_hTargetWnd = to;
        result.m_strRequestKey = "30002";
        result.m_pData = reinterpret_cast<const uint8_t*>(reply.body.data());
        result.m_nDataLen = int(reply.body.size());
        result.m_nMsgCode = reply.code;
        result.m_strMsg = reply.text;
        CWinMsg::SendCopyData(to, m_window.GetHwnd(), result.CopyDataId(), result.ToBytes());
    }

private:
    CMsgWindow m_window;
};

// The progress dialog records the values it is moved to.
class ProgressDouble : public CNullDialog {
public:
    int SetValueString(const std::string&, const std::string&) override { return 0; }
    int GetValueString(const std::string&, std::string&) override { return 0; }
    void SetValuePtr(const std::string&, void*) override {}
    void* GetValuePtr(const std::string&) override { return nullptr; }
    int DoModalDlg() override { return 0; }
    int DoModalessDlg(QWidget*) override {
        values.push_back(-1);
        return 1;
    }
    void SetValueLong(const std::string&, long value) override { values.push_back(value); }
    QWidget* AsCDialog() override { return nullptr; }
    std::vector<long> values;
};

// The real progress dialog of the dialogs library, with what it shows after each value.
class ShownProgress : public CNullDialog {
public:
    explicit ShownProgress(IZelDialog* dialog) : real(dialog) {}
    int SetValueString(const std::string& key, const std::string& value) override {
        return real->SetValueString(key, value);
    }
    int GetValueString(const std::string& key, std::string& value) override { return real->GetValueString(key, value); }
    void SetValuePtr(const std::string& key, void* value) override { real->SetValuePtr(key, value); }
    void* GetValuePtr(const std::string& key) override { return real->GetValuePtr(key); }
    int DoModalDlg() override { return real->DoModalDlg(); }
    int DoModalessDlg(QWidget* owner) override { return real->DoModalessDlg(owner); }
    void SetValueLong(const std::string& key, long value) override {
        real->SetValueLong(key, value);
        QWidget* window = real->AsCDialog();
        const auto* bar = window ? window->findChild<QProgressBar*>("21357") : nullptr;
        shown.push_back(bar && window->isVisible() ? bar->value() : -1);
    }
    QWidget* AsCDialog() override { return real->AsCDialog(); }
    IZelDialog* real;
    std::vector<int> shown;
};

class KeeperFrame : public CMainFrameDouble {
public:
    IZelCmpr* GetZelCmpr() override { return codec; }
    ZelUserInfo* GetZelUserInfo() override { return &user; }
    IZelDialog* CreateRunDialog(const std::string& name) override {
        return name == "ProcessingDlg" && withDialog ? &progress : nullptr;
    }
    void DestroyRunDialog(const std::string& name, IZelDialog* dialog) override {
        EXPECT_EQ(name, "ProcessingDlg");
        EXPECT_EQ(dialog, &progress);
        ++destroyed;
    }
    IZelCmpr* codec = nullptr;
    ZelUserInfo user;
    ProgressDouble progress;
    bool withDialog = false;
    int destroyed = 0;
};

class FormVersionKeeper : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"Bin", "Config", "Data/master", "Form", "Temp"})
            std::filesystem::create_directories(m_root.path() / folder);
        // The signed server table is read as .fgx through the codec in Bin.
        std::filesystem::create_symlink(std::string(ZEL_BINARY_DIR) + "/Bin/libZelCmpr.so",
                                        m_root.path() / "Bin/libZelCmpr.so");
        WriteFormTable({});
        CEnvMgr::Reset(m_root.str() + "/Bin/ZelMain");
        ASSERT_TRUE(m_codec.Create("ZelCmpr", std::string(ZEL_BINARY_DIR) + "/Bin"));
        m_frame.codec = m_codec.Get();
        m_frame.user.m_nUserType = 12;
        ASSERT_TRUE(CVerSign::GenerateKey(m_key));
        m_root.Write("Config/ZelCrypto.ini",
                     "[VersionKey]\nFingerprint=" +
                         CVerSign::FingerprintText(CVerSign::FingerprintOf(CVerSign::PublicKeyOf(m_key))) +
                         "\n");
    }
    void TearDown() override { CEnvMgr::Reset(); }

    // The form version table, plain XML beside where its packed twin would be.
    void WriteFormTable(const std::string& entries) {
        m_root.Write("Data/FormVerTbl.xml", "<FORMVERTBL><GROUP>" + entries + "</GROUP></FORMVERTBL>");
    }
    static std::string Entry(const std::string& name, uint32_t version, const std::string& bytes) {
        char text[16];
        std::snprintf(text, sizeof text, "%010u", version);
        return "<FORMVER FILENAME='" + name + "' SHA256='" + Sha256Of(bytes) + "'>" + text + "</FORMVER>";
    }
    // The server table with its signature, listing master files by their unpacked digests.
    void WriteSignedTable(const std::map<std::string, std::string>& masters) {
        std::string xml = "<ZELVERTBL><MAINVER>0000000001</MAINVER>";
        for (const auto& [name, content] : masters)
            xml += "<DATAFILE NAME='" + name + "' PATH='data/master' SHA256='" + Sha256Of(content) + "'/>";
        xml += "</ZELVERTBL>";
        const std::string table = m_root.str() + "/Data/ZelVerTbl.fgx";
        ASSERT_TRUE(m_codec->CompressBufferToFile(table.c_str(), reinterpret_cast<const uint8_t*>(xml.data()),
                                                  int(xml.size()), 1));
        m_root.Write("Data/ZelVerTbl.fgx.sig", CVerSign::Sign(m_key, m_root.Read("Data/ZelVerTbl.fgx")));
    }
    std::unique_ptr<CZelFormVersionKeeperImpl> MakeKeeper(int limitMs = 5000) {
        auto keeper = std::make_unique<CZelFormVersionKeeperImpl>(limitMs);
        keeper->Init(nullptr, &m_frame);
        return keeper;
    }
    // Serves files as the chunk server does, kChunk bytes at a time.
    static constexpr int kChunk = 4;
    std::function<std::optional<Reply>(const std::string&)>
    ChunkServer(std::map<std::string, std::string> files) {
        return [files](const std::string& body) -> std::optional<Reply> {
            const size_t path = body.find("data/master/") + 12;
            const std::string name = body.substr(path, body.find('"', path) - path);
            const size_t index = body.find("\"dataIndex\":\"") + 13;
            const int offset = std::atoi(body.c_str() + index);
            const std::string& bytes = files.at(name);
            const std::string chunk = bytes.substr(size_t(offset), kChunk);
            std::string reply = "{\"userId\":\"qzvtk\",\"filePath\":\"data/master/" + name +
                                "\",\"dataIndex\":\"" + std::to_string(offset) + "\",\"dataSize\":\"" +
                                std::to_string(chunk.size()) + "\",\"fileSize\":\"" +
                                std::to_string(bytes.size()) + "\"}";
            reply.push_back('\0');
            return Reply{0, {}, reply + chunk};
        };
    }
    std::vector<std::string> PromptTexts() const {
        std::vector<std::string> texts;
        for (const auto& prompt : m_prompts.prompts)
            texts.push_back(prompt.text);
        return texts;
    }

    TempDir m_root;
    PromptRecorder m_prompts;
    CModuleObject<IZelCmpr> m_codec;
    KeeperFrame m_frame;
    std::string m_key;
};

using Texts = std::vector<std::string>;

std::optional<Reply> FormReply(const std::string& path, const std::string& bytes) {
    return Reply{0, {}, path + "\x01" + std::to_string(bytes.size()) + "\x01" + bytes};
}

TEST_F(FormVersionKeeper, ComparesLocalFormsWithTheTableAndDownloadsNewerOnes) {
    const std::string server = FormBytes(11, "<FORM>server</FORM>");
    struct Case {
        const char* what;
        std::string localName; // the file under Form; empty when there is none
        std::string local;
        std::string asked;
        bool designer;
        int result;
        bool downloaded;
    } cases[] = {
        {"xml form", "A.xml", "<FORM/>", "A.xml", false, 3, false},
        {"same version", "A.fgx", FormBytes(11, "old"), "A.fgx", false, 2, false},
        {"unlisted", "B.fgx", FormBytes(3, "old"), "B.fgx", false, 2, false},
        {"differs", "A.fgx", FormBytes(12, "old"), "A.fgx", false, 1, true},
        {"designer keeps a newer one", "A.fgx", FormBytes(12, "old"), "A.fgx", true, 2, false},
        {"designer takes an older one", "A.fgx", FormBytes(10, "old"), "A.fgx", true, 1, true},
        {"missing", "", "", "A.fgx", false, 1, true},
        // No server holds a form the table does not list: the screen is named as not provided.
        {"missing and unlisted", "", "", "1102.fgx", false, 0, false},
        {"unreadable version", "A.fgx", "ZFG", "A.fgx", false, -4, false},
    };
    WriteFormTable(Entry("a.FGX", 11, server));
    Relay relay;
    relay.answer = [&](const std::string&) { return FormReply("Orvexa2/form/A.fgx", server); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_root.path() / "Form");
        std::filesystem::create_directories(m_root.path() / "Form");
        std::filesystem::remove(m_root.path() / "Bin/ZelDesigner");
        if (c.designer) m_root.Write("Bin/ZelDesigner", "");
        if (!c.localName.empty()) m_root.Write("Form/" + c.localName, c.local);
        relay.bodies.clear();
        m_prompts.prompts.clear();
        auto keeper = MakeKeeper();
        EXPECT_EQ(keeper->UpdateForms(m_root.str() + "/Form/" + c.asked), c.result);
        if (c.downloaded) {
            EXPECT_EQ(relay.bodies, Texts{"qzvtk\x01Orvexa2/form/A.fgx\x01"});
            EXPECT_EQ(m_root.Read("Form/A.fgx"), server);
        } else {
            EXPECT_TRUE(relay.bodies.empty());
            if (!c.localName.empty()) {
                EXPECT_EQ(m_root.Read("Form/" + c.localName), c.local);
            }
        }
        const Texts prompts = c.result == -4  ? Texts{"Error: unknown version number[MODE: FORM]"}
                              : c.result == 0 ? Texts{Big5("畫面 1102 尚未提供")}
                                              : Texts{};
        EXPECT_EQ(PromptTexts(), prompts);
        EXPECT_FALSE(std::filesystem::exists(m_root.path() / "Temp/A.fgx"));
    }
}

// A pipe named like a form has no version to read: told at once, not waited on for a writer.
TEST_F(FormVersionKeeper, APipeNamedLikeAFormAnswersAtOnce) {
    WriteFormTable(Entry("A.fgx", 11, FormBytes(11, "<FORM/>")));
    HeldPipe pipe(m_root.path() / "Form" / "A.fgx", false);
    ASSERT_TRUE(pipe.Ready());
    auto keeper = MakeKeeper();
    EXPECT_EQ(keeper->UpdateForms(m_root.str() + "/Form/A.fgx"), -4);
    pipe.Done();
    EXPECT_FALSE(pipe.ReaderWaited());
    EXPECT_EQ(PromptTexts(), Texts{"Error: unknown version number[MODE: FORM]"});
}

TEST_F(FormVersionKeeper, RefusedFormDownloadsKeepTheOldFile) {
    const std::string server = FormBytes(11, "<FORM>server</FORM>");
    WriteFormTable(Entry("A.fgx", 11, server) + Entry("x", 11, server));
    struct Case {
        const char* what;
        std::optional<Reply> reply;
        int result;
        const char* prompt;
    } cases[] = {
        {"server error", Reply{7, "(7)no such form", {}}, -1, "(7)no such form"},
        {"leaves the folder", FormReply("Orvexa2/form/../x", server), -3,
         "Error: can't make a file.[MODE: FORM]"},
        {"digest mismatch", FormReply("Orvexa2/form/A.fgx", FormBytes(11, "forged")), -3,
         "Error: can't make a file.[MODE: FORM]"},
        {"length past the body",
         Reply{0,
               {},
               "Orvexa2/form/A.fgx\x01"
               "99\x01" +
                   server},
         -3, "Error: can't make a file.[MODE: FORM]"},
        {"no answer", std::nullopt, -2, "Error: server didn't response.[MODE: FORM]"},
    };
    Relay relay;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_root.Write("Form/A.fgx", FormBytes(12, "old"));
        relay.answer = [&](const std::string&) { return c.reply; };
        m_prompts.prompts.clear();
        auto keeper = MakeKeeper(200);
        EXPECT_EQ(keeper->UpdateForms(m_root.str() + "/Form/A.fgx"), c.result);
        EXPECT_EQ(m_root.Read("Form/A.fgx"), FormBytes(12, "old"));
        EXPECT_FALSE(std::filesystem::exists(m_root.path() / "Form/x"));
        ASSERT_EQ(m_prompts.prompts.size(), 1u);
        EXPECT_EQ(m_prompts.prompts[0].text, c.prompt);
        EXPECT_EQ(m_prompts.prompts[0].caption, "Error");
        EXPECT_EQ(m_prompts.prompts[0].flags, zel::MB_ICONERROR);
    }
}

TEST_F(FormVersionKeeper, ProgressDialogFollowsAFormDownload) {
    const std::string server = FormBytes(11, "<FORM/>");
    WriteFormTable(Entry("A.fgx", 11, server));
    m_frame.withDialog = true;
    Relay relay;
    relay.answer = [&](const std::string&) { return FormReply("A.fgx", server); };
    auto keeper = MakeKeeper();
    EXPECT_EQ(keeper->UpdateForms(m_root.str() + "/Form/A.fgx"), 1);
    EXPECT_EQ(m_frame.progress.values, (std::vector<long>{-1, 10, 90, 100}));
    EXPECT_EQ(m_frame.destroyed, 1);
}

TEST_F(FormVersionKeeper, TheRealProgressBarShowsTheDownloadOverTheKeepersWindow) {
    const std::string server = FormBytes(11, "<FORM/>");
    WriteFormTable(Entry("A.fgx", 11, server));
    struct RealDialogFrame : KeeperFrame {
        IZelDialog* CreateRunDialog(const std::string& name) override {
            made = std::make_unique<ShownProgress>(CreateZelDialog(name.c_str()));
            return made->real ? made.get() : nullptr;
        }
        void DestroyRunDialog(const std::string& name, IZelDialog* dialog) override {
            ASSERT_EQ(dialog, made.get());
            hiddenAtTheEnd = !made->real->AsCDialog()->isVisible();
            DestroyZelDialog(name.c_str(), made->real);
            ++destroyed;
        }
        std::unique_ptr<ShownProgress> made;
        bool hiddenAtTheEnd = false;
    } frame;
    frame.codec = m_frame.codec;
    frame.user = m_frame.user;
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    Relay relay;
    relay.answer = [&](const std::string&) { return FormReply("A.fgx", server); };
    CZelFormVersionKeeperImpl keeper(5000);
    keeper.Init(&parent, &frame);
    EXPECT_EQ(keeper.UpdateForms(m_root.str() + "/Form/A.fgx"), 1);
    ASSERT_NE(frame.made, nullptr);
    EXPECT_EQ(frame.made->shown, (std::vector<int>{10, 90, 100}));
    EXPECT_TRUE(frame.hiddenAtTheEnd);
    EXPECT_EQ(frame.destroyed, 1);
}

TEST_F(FormVersionKeeper, MasterFilesComeInChunksAndInstallUnpacked) {
    const std::string sinfo = "0123456789";
    const std::string smast = "2330 TSMC\r\n";
    const std::string w1mast = "W1 line one\nW1 line two\n";
    WriteSignedTable({{"sinfo.dat", sinfo}, {"smast.dat", smast}, {"w1mast.dat", w1mast}});
    m_root.Write("Data/master/sinfo.dat", "old");
    Relay relay;
    relay.answer =
        ChunkServer({{"sinfo.dat", sinfo}, {"smast.dat.gz", Gzip(smast)}, {"w1mast.dat.gz", Gzip(w1mast)}});
    auto keeper = MakeKeeper();
    std::vector<std::string> names{"sinfo.dat"};
    EXPECT_EQ(keeper->DownloadFiles(&names), 1);
    std::string first = "{\"userId\":\"qzvtk\", \"filePath\":\"data/master/sinfo.dat\", \"dataIndex\":\"0\"}";
    first.push_back('\0');
    ASSERT_EQ(relay.bodies.size(), 3u);
    EXPECT_EQ(relay.bodies[0], first);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(relay.bodies[size_t(i)].find("\"dataIndex\":\"" + std::to_string(4 * i) + "\""),
                  std::string::npos);
    EXPECT_EQ(m_root.Read("Data/master/sinfo.dat"), sinfo);

    names = {"smast.dat.gz", "w1mast.dat.gz"};
    EXPECT_EQ(keeper->DownloadFiles(&names), 1);
    EXPECT_EQ(m_root.Read("Data/master/smast.dat"), smast + w1mast);
    EXPECT_EQ(m_root.Read("Data/master/w1mast.dat"), w1mast);
    EXPECT_TRUE(std::filesystem::is_empty(m_root.path() / "Temp"));
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(FormVersionKeeper, MasterDownloadFetchesEveryMasterFileInOrder) {
    const Texts order{"smast",   "w1mast",     "w2mast",     "sinfo",     "tmast",   "fmast",
                      "ff_mast", "ff_mastn",   "omast",      "fo_mast",   "fmast_o", "emast",
                      "Ecocode", "gbhk_pmast", "gbhk_omast", "gbhk_amast"};
    std::map<std::string, std::string> plain, served;
    for (const std::string& name : order) {
        plain[name + ".dat"] = name + " data\n";
        served[name + ".dat.gz"] = Gzip(name + " data\n");
    }
    WriteSignedTable(plain);
    m_frame.withDialog = true;
    Relay relay;
    relay.answer = ChunkServer(served);
    auto keeper = MakeKeeper();
    EXPECT_EQ(keeper->DownloadMasterFiles(), 1);
    Texts asked;
    for (const std::string& body : relay.bodies)
        if (body.find("\"dataIndex\":\"0\"") != std::string::npos)
            asked.push_back(body.substr(body.find("data/master/") + 12,
                                        body.find(".dat.gz") - body.find("data/master/") - 12));
    EXPECT_EQ(asked, order);
    EXPECT_EQ(m_root.Read("Data/master/Ecocode.dat"), "Ecocode data\n");
    EXPECT_EQ(m_root.Read("Data/master/smast.dat"), "smast data\nw1mast data\nw2mast data\n");
    EXPECT_EQ(m_frame.progress.values.front(), -1);
    EXPECT_EQ(m_frame.progress.values.back(), 100);
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(FormVersionKeeper, RefusedMasterFilesKeepTheInstalledOnes) {
    const std::string good = "good data";
    WriteSignedTable({{"sinfo.dat", good}, {"tmast.dat", good}});
    m_root.Write("Data/master/sinfo.dat", "old");
    m_root.Write("Data/master/tmast.dat", "old");
    const auto served = ChunkServer({{"sinfo.dat", "forged!"}, {"tmast.dat", good}});
    Relay relay;
    struct Case {
        const char* what;
        std::function<std::optional<Reply>(const std::string&)> answer;
        std::vector<std::string> names;
        int result;
        const char* prompt;
    } cases[] = {
        {"digest mismatch; the next file still comes",
         served,
         {"sinfo.dat", "tmast.dat"},
         -3,
         "Error: can't make a file.[MODE: MASTER]"},
        {"unknown file",
         [](const std::string&) {
             std::string body =
                 R"({"filePath":"data/master/other.dat","dataIndex":"0","dataSize":"1","fileSize":"1"})";
             body.push_back('\0');
             return Reply{0, {}, body + "x"};
         },
         {"sinfo.dat"},
         -3,
         "Error: can't make a file.[MODE: MASTER]"},
        {"server error",
         [](const std::string&) {
             return Reply{3, "(3)busy", {}};
         },
         {"sinfo.dat"},
         -1,
         "(3)busy"},
        {"no answer",
         [](const std::string&) { return std::optional<Reply>(); },
         {"sinfo.dat"},
         -2,
         "Error: server didn't response.[MODE: MASTER]"},
        {"empty list", served, {}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        relay.answer = c.answer;
        m_prompts.prompts.clear();
        auto keeper = MakeKeeper(200);
        std::vector<std::string> names = c.names;
        EXPECT_EQ(keeper->DownloadFiles(&names), c.result);
        EXPECT_EQ(m_root.Read("Data/master/sinfo.dat"), "old");
        EXPECT_EQ(PromptTexts(), c.prompt ? Texts{c.prompt} : Texts{});
    }
    // The first case went on after the refused file.
    EXPECT_EQ(m_root.Read("Data/master/tmast.dat"), good);
}

TEST_F(FormVersionKeeper, ChunkRepliesThatWouldNeverEndAreRefused) {
    const std::string good = "0123456789";
    WriteSignedTable({{"sinfo.dat", good}});
    struct Case {
        const char* what;
        std::string json;
    } cases[] = {
        {"wrong offset",
         R"({"filePath":"data/master/sinfo.dat","dataIndex":"4","dataSize":"4","fileSize":"10"})"},
        {"empty chunk",
         R"({"filePath":"data/master/sinfo.dat","dataIndex":"0","dataSize":"0","fileSize":"10"})"},
        {"huge file",
         R"({"filePath":"data/master/sinfo.dat","dataIndex":"0","dataSize":"4","fileSize":"268435457"})"},
        {"chunk past the body",
         R"({"filePath":"data/master/sinfo.dat","dataIndex":"0","dataSize":"40","fileSize":"40"})"},
        {"not JSON", "dataIndex=0"},
    };
    Relay relay;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        relay.answer = [&](const std::string&) {
            return Reply{0, {}, c.json + std::string(1, '\0') + "0123"};
        };
        relay.bodies.clear();
        auto keeper = MakeKeeper();
        std::vector<std::string> names{"sinfo.dat"};
        EXPECT_EQ(keeper->DownloadFiles(&names), -3);
        EXPECT_EQ(relay.bodies.size(), 1u);
    }
}

TEST_F(FormVersionKeeper, AnUpdateDuringAWaitGetsItsOwnResult) {
    const std::string a = FormBytes(11, "<A/>"), b = FormBytes(11, "<B/>");
    WriteFormTable(Entry("A.fgx", 11, a) + Entry("B.fgx", 11, b));
    auto keeper = MakeKeeper();
    int nested = 0;
    Relay relay;
    relay.answer = [&](const std::string& body) -> std::optional<Reply> {
        if (body.find("A.fgx") != std::string::npos) {
            // The user opens B while A's request waits; A's answer comes after.
            QTimer::singleShot(10, [&] { nested = keeper->UpdateForms(m_root.str() + "/Form/B.fgx"); });
            QTimer::singleShot(100, [&, to = keeper->GetHwnd()] {
                relay.Send(to, Reply{5, "(5)A refused", {}});
            });
            return std::nullopt;
        }
        return FormReply("B.fgx", b);
    };
    EXPECT_EQ(keeper->UpdateForms(m_root.str() + "/Form/A.fgx"), -1);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(m_root.Read("Form/B.fgx"), b);
    EXPECT_EQ(PromptTexts(), Texts{"(5)A refused"});
}

TEST_F(FormVersionKeeper, ACallFromAnotherThreadRunsOnTheUiThread) {
    const std::string a = FormBytes(11, "<A/>");
    WriteFormTable(Entry("A.fgx", 11, a));
    auto keeper = MakeKeeper();
    Relay relay;
    relay.answer = [&](const std::string&) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        return FormReply("A.fgx", a);
    };
    std::atomic<int> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = keeper->UpdateForms(m_root.str() + "/Form/A.fgx");
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(result, 1);
}

TEST_F(FormVersionKeeper, MissingTableIsReportedAndListsNothing) {
    std::filesystem::remove(m_root.path() / "Data/FormVerTbl.xml");
    auto keeper = MakeKeeper();
    EXPECT_EQ(PromptTexts(), Texts{CEnvMgr::GetDataDir() + "/FormVerTbl.fgx not found."});
    m_root.Write("Form/A.fgx", FormBytes(1, ""));
    EXPECT_EQ(keeper->UpdateForms(m_root.str() + "/Form/A.fgx"), 2);
}

TEST(KeeperFiles, ReplyNamesAndBodies) {
    EXPECT_EQ(ReplyFileName("Orvexa2/form/A.fgx"), "A.fgx");
    EXPECT_EQ(ReplyFileName("a\\b\\C.fgx"), "C.fgx");
    using namespace std::string_view_literals;
    for (std::string_view bad : {""sv, "form/"sv, "form/."sv, "../x"sv, "a/../b"sv, ".."sv, "a\0b"sv})
        EXPECT_EQ(ReplyFileName(bad), std::nullopt) << bad;
    EXPECT_EQ(ProductFolderOf(10), "Orvexa2");
    EXPECT_EQ(ProductFolderOf(20), "DKS2");
    EXPECT_EQ(ProductFolderOf(60), "Quickline2");
    EXPECT_EQ(ProductFolderOf(30), ".");
    EXPECT_FALSE(ParseFormReply("A.fgx\x01-1\x01"));
    EXPECT_FALSE(ParseFormReply("A.fgx\x01x\x01"));
    const auto reply = ParseFormReply("A.fgx\x01"
                                      "3\x01"
                                      "abcd");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes, "abc");
}

} // namespace
