// The file server's segments (plain and HTTP), the keys it refuses, the signed version table it
// serves, the form requests of the main server and the servers written into PelionData.xml.

#include "BrokerClient.h"
#include "DemoBrokerFixture.h"
#include "FgxFormat.h"
#include "Pelion/ConnSettingsFile.h"
#include "ZelCommon/EnvMgr.h"
#include "ZelCommon/FileBytes.h"
#include "Zlib.h"
#include "versign/AccountProof.h"
#include "versign/VerSign.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

std::string Field(const std::string& value, size_t width) {
    std::string out = value.substr(0, width);
    out.resize(width, ' ');
    return out;
}

std::string BigForm() {
    std::string bytes = std::string("ZFGX") + char(11) + std::string(3, '\0');
    for (int i = 0; bytes.size() < 40 * 1024; ++i)
        bytes += char('A' + i % 26);
    return bytes;
}

struct Segment {
    std::string key, number, more, total, data;
    uint32_t error = 0;
};

Segment Parse(const CBrokerReply& reply) {
    Segment segment;
    segment.error = reply.header.errorCode;
    std::string body = reply.body;
    std::string* fields[] = {&segment.key, &segment.number, &segment.more, &segment.total};
    for (std::string* field : fields) {
        size_t end = body.find('\x01');
        if (end == std::string::npos) return segment;
        *field = body.substr(0, end);
        body.erase(0, end + 1);
    }
    if (!body.empty()) segment.data = body.substr(0, body.size() - 1); // the closing byte is no data
    return segment;
}

class FileServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_broker =
            new CDemoBrokerFixture({{"Form/big.zfm", BigForm()},
                                    {"Data/PelionData.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                            "<PELIONDATA><SVRLIST><SVR>10.1.1.1</SVR>"
                                                            "<SVR>10.1.1.2</SVR></SVRLIST>"
                                                            "<MSG TYPE=\"2\">retry</MSG></PELIONDATA>\n"}});
        ASSERT_TRUE(s_broker->Start()) << s_broker->Output();
    }
    static void TearDownTestSuite() {
        delete s_broker;
        s_broker = nullptr;
    }
    void TearDown() override { CEnvMgr::Reset(); }

    static Segment Fetch(CBrokerClient& client, const std::string& key, int number, bool http,
                         const std::string& proof = {}) {
        std::string frame = client.Frame(30001, key + '\x01' + std::to_string(number) + '\x01' +
                                                    (proof.empty() ? "" : proof + '\x01'));
        if (http)
            client.SendHttp(frame);
        else
            client.SendRaw(frame);
        if (http && !client.SkipHttpHead()) return {};
        return Parse(client.Read());
    }
    // The whole file by its segments, each proven with accountKey when one is given; empty when a
    // segment fails.
    static std::string FetchAll(CBrokerClient& client, const std::string& key,
                                const std::string& accountKey = {}) {
        std::string bytes;
        for (int number = 0;; ++number) {
            const std::string proof =
                accountKey.empty() ? "" : CAccountProof::Make(accountKey, key, std::to_string(number));
            Segment segment = Fetch(client, key, number, false, proof);
            if (segment.error || segment.key != key) return {};
            bytes += segment.data;
            if (segment.more != "1") return bytes;
        }
    }

    static CDemoBrokerFixture* s_broker;
};
CDemoBrokerFixture* FileServerTest::s_broker = nullptr;

TEST_F(FileServerTest, FortyKilobytesOverHttpInThreeSegments) {
    CBrokerClient client(s_broker->FilePort(), true);
    ASSERT_TRUE(client.Connected());
    const std::string key = "Orvexa2/form/big.zfm";
    std::string joined;
    std::vector<std::string> more;
    for (int number = 0; number < 3; ++number) {
        Segment segment = Fetch(client, key, number, true); // one keep-alive connection
        EXPECT_NE(client.LastHead().find("Content-Length: "), std::string::npos);
        ASSERT_EQ(segment.error, 0u);
        EXPECT_EQ(segment.key, key);
        EXPECT_EQ(segment.number, std::to_string(number));
        EXPECT_EQ(segment.total, std::to_string(40 * 1024));
        more.push_back(segment.more);
        joined += segment.data;
    }
    EXPECT_EQ(more, (std::vector<std::string>{"1", "1", "0"}));
    EXPECT_EQ(joined, BigForm());
    // Plain frames on the same connection are told apart per request.
    EXPECT_EQ(Fetch(client, key, 2, false).more, "0");
}

TEST_F(FileServerTest, KeysOutsideTheTreeGetAnErrorCode) {
    CBrokerClient client(s_broker->FilePort(), true);
    const std::string keys[] = {"Orvexa2/../x",
                                "../state/server-key.der",
                                "/etc/passwd",
                                "Orvexa2//form/big.zfm",
                                "Orvexa2\\form\\big.zfm",
                                "Orvexa2/form/missing",
                                "",
                                "Orvexa2/form"};
    for (const std::string& key : keys) {
        Segment segment = Fetch(client, key, 0, false);
        EXPECT_NE(segment.error, 0u) << key;
        EXPECT_TRUE(segment.data.empty()) << key;
    }
    EXPECT_NE(Fetch(client, "Orvexa2/form/big.zfm", 9, false).error, 0u); // beyond the end
    EXPECT_EQ(Fetch(client, "Orvexa2/form/big.zfm", 0, false).error, 0u); // the connection still serves
}

TEST_F(FileServerTest, FrameWithoutTheTagClosesTheConnection) {
    CBrokerClient client(s_broker->FilePort(), false); // a main-server frame: user id, no tag
    client.SendRaw(client.Frame(30001, "Orvexa2/form/big.zfm\x01"
                                       "0\x01"));
    EXPECT_TRUE(client.ClosedByServer());
}

TEST_F(FileServerTest, ServedTableIsSignedAndListsTheMasterFiles) {
    CEnvMgr::Reset(s_broker->Root() + "/Bin/Pelion");
    CBrokerClient client(s_broker->FilePort(), true);
    std::string table = FetchAll(client, "Orvexa2/ZelVerTbl.fgx");
    std::string signature = FetchAll(client, "Orvexa2/ZelVerTbl.sig");
    ASSERT_FALSE(table.empty());
    EXPECT_TRUE(CVerSign::VerifyPinned(table, signature));

    std::string xml;
    ASSERT_TRUE(CFgxFormat::Unpack(table, xml, nullptr, 1 << 20));
    EXPECT_NE(xml.find("<ZELVER NAME='big.zfm' PATH='form' RERUN='0' SHA256='"), std::string::npos);
    // Each master file is listed with the SHA-256 of what it unpacks to.
    std::string gz = FetchAll(client, "Orvexa2/data/master/smast.dat.gz");
    TempDir temp;
    temp.Write("smast.dat.gz", gz);
    ASSERT_TRUE(CZlib::GunzipFile(temp.str() + "/smast.dat.gz", temp.str() + "/smast.dat"));
    std::string stocks = temp.Read("smast.dat");
    EXPECT_NE(stocks.find("2330"), std::string::npos);
    EXPECT_EQ(stocks.find("030512"), std::string::npos); // warrants go to w1mast and w2mast
    const std::string sha =
        QCryptographicHash::hash(QByteArray::fromStdString(stocks), QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    EXPECT_NE(xml.find("<DATAFILE NAME='smast.dat.gz' PATH='data/master' SHA256='" + sha + "'/>"),
              std::string::npos);
    size_t files = 0;
    for (size_t at = 0; (at = xml.find("<DATAFILE ", at)) != std::string::npos; ++at)
        ++files;
    EXPECT_EQ(files, 18u);

    // The account data of a user has its own signature.
    const std::string key = CAccountProof::DeriveKey("DEMO01", s_broker->Password("DEMO01"));
    std::string account = FetchAll(client, "acnt/DEMO01/account.dat.gz", key);
    EXPECT_TRUE(CVerSign::VerifyPinned(account, FetchAll(client, "acnt/DEMO01/account.dat.gz.sig", key)));
    EXPECT_FALSE(CVerSign::VerifyPinned(account, signature));
}

TEST_F(FileServerTest, AccountFileOnlyForTheProofOfItsUsersPassword) {
    CEnvMgr::Reset(s_broker->Root() + "/Bin/Pelion");
    CBrokerClient client(s_broker->FilePort(), true);
    const std::string file = "acnt/DEMO000071/account.dat.gz";
    const std::string own = CAccountProof::DeriveKey("DEMO000071", s_broker->Password("DEMO000071"));
    const std::string other = CAccountProof::DeriveKey("DEMO01", s_broker->Password("DEMO01"));
    const struct {
        const char* what;
        std::string proof;
    } refused[] = {
        {"no proof", ""},
        {"a wrong password", CAccountProof::Make(CAccountProof::DeriveKey("DEMO000071", "guess"), file, "0")},
        {"another user's password", CAccountProof::Make(other, file, "0")},
        {"the proof of another segment", CAccountProof::Make(own, file, "1")},
        {"the proof of the user's other file", CAccountProof::Make(own, file + ".sig", "0")},
    };
    for (const auto& c : refused) {
        Segment segment = Fetch(client, file, 0, false, c.proof);
        EXPECT_EQ(segment.error, CAccountProof::kRefusedCode) << c.what;
        EXPECT_TRUE(segment.key.empty() && segment.data.empty()) << c.what;
    }
    // The user's own proof gets the file; fewer than five wrong ones in a row lock nothing.
    const std::string account = FetchAll(client, file, own);
    EXPECT_TRUE(CVerSign::VerifyPinned(account, FetchAll(client, file + ".sig", own)));
    // Another user's proof does not open the file under that user's own name either.
    EXPECT_EQ(
        Fetch(client, "acnt/DEMO01/account.dat.gz", 0, false, CAccountProof::Make(own, file, "0")).error,
        CAccountProof::kRefusedCode);

    // Five wrong proofs in a row lock the file until the broker restarts, the right one included.
    const std::string locked = "acnt/DEMO00023/account.dat.gz";
    const std::string guess = CAccountProof::DeriveKey("DEMO00023", "guess");
    for (int i = 0; i < 5; ++i)
        Fetch(client, locked, 0, false, CAccountProof::Make(guess, locked, "0"));
    const std::string right = CAccountProof::DeriveKey("DEMO00023", s_broker->Password("DEMO00023"));
    EXPECT_EQ(Fetch(client, locked, 0, false, CAccountProof::Make(right, locked, "0")).error,
              CAccountProof::kRefusedCode);
}

TEST(FileServerState, InitGivesAnOlderStateTheAccountFileKeysOfItsPasswords) {
    CDemoBrokerFixture broker;
    ASSERT_TRUE(broker.Initialised()) << broker.Output();
    const std::string hashes = broker.State() + "/demo-users.ini";
    std::string current, older;
    ASSERT_TRUE(CFileBytes::Read(hashes, current));
    for (const QByteArray& line : QByteArray::fromStdString(current).split('\n'))
        if (!line.startsWith("FileKey=") && !line.isEmpty()) older += line.toStdString() + "\n";
    ASSERT_NE(older, current);
    ASSERT_TRUE(CFileBytes::WriteReplacing(hashes, older));

    QProcess init;
    init.start(QString(ZEL_BINARY_DIR) + "/Bin/DemoBroker",
               {"--init", "--state", QString::fromStdString(broker.State()), "--install",
                QString::fromStdString(broker.Root())});
    ASSERT_TRUE(init.waitForFinished(60000));
    ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
    std::string upgraded;
    ASSERT_TRUE(CFileBytes::Read(hashes, upgraded));
    EXPECT_EQ(upgraded, current); // the keys the passwords give, where a new state has them
    struct stat info {};
    ASSERT_EQ(::stat(hashes.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileServerTest, FormRequestsOfTheLoggedInUser) {
    CEnvMgr::Reset(s_broker->Root() + "/Bin/Pelion");
    CClientCrypto crypto;
    ASSERT_TRUE(crypto.Load(std::string(ZEL_BINARY_DIR) + "/Bin") && crypto.MakeKey());
    CBrokerClient client(s_broker->MainPort());
    const std::string form = "qzvtk\x01Orvexa2/form/big.zfm\x01";
    EXPECT_EQ(client.Call(30002, form).header.errorCode, 90002u); // not before a login
    CBrokerReply key = client.Call(10, "");
    ASSERT_EQ(client.Call(11, crypto.KeyBlock(key.body.substr(3))).header.errorCode, 0u);
    std::string login =
        Field("DEMO01", 10) + Field(s_broker->Password("DEMO01"), 20) + "E" + std::string(19, '0');
    ASSERT_EQ(client.Call(20000, crypto.Seal(login), true).header.errorCode, 0u);

    CBrokerReply reply = client.Call(30002, form);
    ASSERT_EQ(reply.header.errorCode, 0u);
    EXPECT_EQ(reply.body, "Orvexa2/form/big.zfm\x01" + std::to_string(40 * 1024) + "\x01" + BigForm());
    EXPECT_NE(client.Call(30002, "qzvtk\x01Orvexa2/../big.zfm\x01").header.errorCode, 0u);
    EXPECT_NE(client.Call(30002, "qzvtk\x01Orvexa2/data/FormVerTbl.fgx\x01").header.errorCode, 0u);

    // A master file in chunks: the JSON answer, a NUL, then the chunk.
    std::string gz;
    ASSERT_TRUE(CFileBytes::Read(s_broker->State() + "/served/Orvexa2/data/master/omast.dat.gz", gz));
    std::string chunks;
    for (size_t index = 0; index < gz.size();) {
        std::string request =
            "{\"userId\":\"qzvtk\", \"filePath\":\"data/master/omast.dat.gz\", \"dataIndex\":\"" +
            std::to_string(index) + "\"}" + '\0';
        CBrokerReply chunk = client.Call(30002, request);
        ASSERT_EQ(chunk.header.errorCode, 0u);
        size_t nul = chunk.body.find('\0');
        QJsonObject json =
            QJsonDocument::fromJson(QByteArray::fromStdString(chunk.body.substr(0, nul))).object();
        EXPECT_EQ(json.value("fileSize").toString().toULongLong(), gz.size());
        EXPECT_EQ(json.value("dataIndex").toString().toULongLong(), index);
        std::string data = chunk.body.substr(nul + 1);
        ASSERT_EQ(json.value("dataSize").toString().toULongLong(), data.size());
        ASSERT_FALSE(data.empty());
        chunks += data;
        index += data.size();
    }
    EXPECT_EQ(chunks, gz);
    const std::string other =
        "{\"userId\":\"DEMO00023\", \"filePath\":\"data/master/omast.dat.gz\", \"dataIndex\":\"0\"}";
    EXPECT_EQ(client.Call(30002, other + '\0').header.errorCode, 90005u);
    const std::string outside =
        "{\"userId\":\"qzvtk\", \"filePath\":\"data/master/../../acnt/DEMO01/account.dat.gz\", "
        "\"dataIndex\":\"0\"}";
    EXPECT_NE(client.Call(30002, outside + '\0').header.errorCode, 0u);
}

TEST_F(FileServerTest, PelionDataKeepsItsTextsAndNamesTheBroker) {
    std::string xml;
    ASSERT_TRUE(CFileBytes::Read(s_broker->Root() + "/Data/PelionData.xml", xml));
    EXPECT_NE(xml.find("<SVR>127.0.0.1</SVR>"), std::string::npos);
    EXPECT_EQ(xml.find("10.1.1."), std::string::npos);
    EXPECT_NE(xml.find("<MAIN>" + std::to_string(s_broker->MainPort()) + "</MAIN>"), std::string::npos);
    EXPECT_NE(xml.find("<DOWN>" + std::to_string(s_broker->FilePort()) + "</DOWN>"), std::string::npos);
    EXPECT_NE(xml.find("<MSG TYPE=\"2\">retry</MSG>"), std::string::npos);

    // The communications process reads what the broker wrote.
    ConnSettings settings;
    StatusTexts texts;
    ASSERT_TRUE(CConnSettingsFile::ReadServerDataFile(s_broker->Root() + "/Data/PelionData.xml", settings,
                                                      texts, [](unsigned) { return 0u; }));
    EXPECT_EQ(settings.m_MainServer.m_Hosts, std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(settings.m_MainServer.m_Ports, std::vector<std::string>{std::to_string(s_broker->MainPort())});
    EXPECT_EQ(settings.m_FileServer.m_Ports, std::vector<std::string>{std::to_string(s_broker->FilePort())});
    EXPECT_EQ(texts[2], "retry");
}

} // namespace
