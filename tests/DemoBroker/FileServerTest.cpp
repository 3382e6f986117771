// The file server's segments (plain and HTTP), the keys it refuses, the signed version table it
// serves, the form requests of the main server and the servers written into PelionData.xml.

#include "BrokerClient.h"
#include "DemoBrokerFixture.h"
#include "FgxFormat.h"
#include "Pelion/conn/ConnSettingsFile.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/FileBytes.h"
#include "Zlib.h"
#include "versign/AccountProof.h"
#include "versign/AccountStamp.h"
#include "versign/VerSign.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace std::string_literals;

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
    std::string challenge; // the one the next account-file request proves
};

Segment Parse(const CBrokerReply& reply) {
    Segment segment;
    segment.error = reply.header.errorCode;
    if (reply.ok) segment.challenge.assign(reply.header.userId, CAccountProof::kChallengeSize);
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
    // The connection's current challenge, from the reply to a file that needs no proof (the
    // version manager's first request).
    static std::string Greet(CBrokerClient& client) {
        return Fetch(client, "Orvexa2/./ZelVerTbl.fgx", 0, false).challenge;
    }
    // The whole file by its segments, each proven with accountKey when one is given; empty when a
    // segment fails.
    static std::string FetchAll(CBrokerClient& client, const std::string& key,
                                const std::string& accountKey = {}) {
        std::string bytes;
        std::string challenge = accountKey.empty() ? "" : Greet(client);
        for (int number = 0;; ++number) {
            const std::string proof =
                accountKey.empty() ? ""
                                   : CAccountProof::Make(accountKey, challenge, key, std::to_string(number));
            Segment segment = Fetch(client, key, number, false, proof);
            challenge = segment.challenge;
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

// The account rule follows the file a key leads to: "." parts name nothing, so "./acnt/<id>/..."
// is that user's account file and needs its proof; empty and ".." parts stay refused.
TEST_F(FileServerTest, AccountFilesNeedTheirProofUnderEverySpelling) {
    CBrokerClient client(s_broker->FilePort(), true);
    for (const char* key : {"./acnt/DEMO00023/account.dat.gz", "././acnt/DEMO00023/account.dat.gz",
                            "./acnt/DEMO00023/account.dat.gz.sig", "acnt/./DEMO00023/account.dat.gz",
                            "acnt/DEMO00023/./account.dat.gz"}) {
        Segment segment = Fetch(client, key, 0, false);
        EXPECT_EQ(segment.error, CAccountProof::kRefusedCode) << key;
        EXPECT_TRUE(segment.data.empty()) << key;
    }
    // The version manager's own keys carry a "." part.
    Segment table = Fetch(client, "Orvexa2/./ZelVerTbl.fgx", 0, false);
    EXPECT_EQ(table.error, 0u);
    EXPECT_FALSE(table.data.empty());
    for (const char* key : {"Orvexa2//ZelVerTbl.fgx", "Orvexa2/../Orvexa2/ZelVerTbl.fgx", "./", "."})
        EXPECT_EQ(Fetch(client, key, 0, false).error, 90004u) << key;
}

// Keys the file system refuses (a part over 255 bytes, a path over 4,096) are no such file; one
// of them used to abort the broker with its three servers.
TEST_F(FileServerTest, OverlongKeysGetAnErrorAndTheBrokerStaysUp) {
    std::string longPath = "Orvexa2/form";
    for (int i = 0; i < 20; ++i)
        longPath += "/" + std::string(250, char('a' + i));
    for (const std::string& key :
         {"Orvexa2/form/" + std::string(300, 'x'), longPath, std::string(5000, 'y')}) {
        CBrokerClient client(s_broker->FilePort(), true);
        Segment segment = Fetch(client, key, 0, false);
        EXPECT_EQ(segment.error, 90004u) << key.size();
    }
    CBrokerClient after(s_broker->FilePort(), true);
    EXPECT_EQ(Fetch(after, "Orvexa2/form/big.zfm", 0, false).error, 0u);
    CBrokerClient main(s_broker->MainPort());
    EXPECT_TRUE(main.Call(2, "").ok);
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

    // The account data of a user has a stamp of its own, which names the user and the date.
    const std::string key = CAccountProof::DeriveKey("DEMO01", s_broker->Password("DEMO01"));
    std::string account = FetchAll(client, "acnt/DEMO01/account.dat.gz", key);
    ASSERT_FALSE(account.empty());
    EXPECT_FALSE(CVerSign::VerifyPinned(account, signature));
}

// A man in the middle on the file-server connection could hand one user another user's validly
// signed account file: the stamp binds the file to its user and its date.
TEST_F(FileServerTest, AccountStampSignsTheUserTheDateAndTheFile) {
    CEnvMgr::Reset(s_broker->Root() + "/Bin/Pelion");
    CBrokerClient client(s_broker->FilePort(), true);
    const std::string own = CAccountProof::DeriveKey("DEMO01", s_broker->Password("DEMO01"));
    const std::string other = CAccountProof::DeriveKey("DEMO00023", s_broker->Password("DEMO00023"));
    const std::string account = FetchAll(client, "acnt/DEMO01/account.dat.gz", own);
    const std::string stamp = FetchAll(client, "acnt/DEMO01/account.dat.gz.sig", own);
    const std::string otherAccount = FetchAll(client, "acnt/DEMO00023/account.dat.gz", other);
    const std::string otherStamp = FetchAll(client, "acnt/DEMO00023/account.dat.gz.sig", other);
    ASSERT_FALSE(account.empty() || otherAccount.empty());
    std::string date;
    ASSERT_TRUE(CAccountStamp::Verify(account, stamp, "DEMO01", date));
    EXPECT_EQ(date.size(), CAccountStamp::kDateSize);
    EXPECT_EQ(date.substr(0, 8), QDateTime::currentDateTimeUtc().toString("yyyyMMdd").toStdString());
    // Another user's file and stamp, each valid for that user, pass for nobody else.
    EXPECT_TRUE(CAccountStamp::Verify(otherAccount, otherStamp, "DEMO00023", date));
    EXPECT_FALSE(CAccountStamp::Verify(otherAccount, otherStamp, "DEMO01", date));
    EXPECT_FALSE(CAccountStamp::Verify(otherAccount, stamp, "DEMO01", date));
    // A signature of the bytes alone is no stamp.
    EXPECT_FALSE(CVerSign::VerifyPinned(account, stamp));
}

TEST_F(FileServerTest, AccountFileOnlyForTheProofOfItsUsersPassword) {
    CEnvMgr::Reset(s_broker->Root() + "/Bin/Pelion");
    CBrokerClient client(s_broker->FilePort(), true);
    const std::string file = "acnt/DEMO000071/account.dat.gz";
    const std::string own = CAccountProof::DeriveKey("DEMO000071", s_broker->Password("DEMO000071"));
    const std::string other = CAccountProof::DeriveKey("DEMO01", s_broker->Password("DEMO01"));
    const std::string guess = CAccountProof::DeriveKey("DEMO000071", "guess");
    const struct {
        const char* what;
        std::string key, file, segment;
    } refused[] = {
        {"no proof", "", file, "0"},
        {"a wrong password", guess, file, "0"},
        {"another user's password", other, file, "0"},
        {"the proof of another segment", own, file, "1"},
        {"the proof of the user's other file", own, file + ".sig", "0"},
    };
    std::string challenge = Greet(client);
    for (const auto& c : refused) {
        const std::string proof =
            c.key.empty() ? "" : CAccountProof::Make(c.key, challenge, c.file, c.segment);
        Segment segment = Fetch(client, file, 0, false, proof);
        challenge = segment.challenge;
        EXPECT_EQ(segment.error, CAccountProof::kRefusedCode) << c.what;
        EXPECT_TRUE(segment.key.empty() && segment.data.empty()) << c.what;
    }
    // The user's own proof gets the file; fewer than five wrong ones in a row lock nothing.
    const std::string account = FetchAll(client, file, own);
    std::string date;
    EXPECT_TRUE(CAccountStamp::Verify(account, FetchAll(client, file + ".sig", own), "DEMO000071", date));
    // Another user's proof does not open the file under that user's own name either.
    challenge = Greet(client);
    EXPECT_EQ(
        Fetch(client, "acnt/DEMO01/account.dat.gz", 0, false, CAccountProof::Make(own, challenge, file, "0"))
            .error,
        CAccountProof::kRefusedCode);

    // Five wrong proofs in a row lock the file until the broker restarts, the right one included.
    const std::string locked = "acnt/DEMO00023/account.dat.gz";
    const std::string wrong = CAccountProof::DeriveKey("DEMO00023", "guess");
    for (int i = 0; i < 5; ++i)
        challenge =
            Fetch(client, locked, 0, false, CAccountProof::Make(wrong, challenge, locked, "0")).challenge;
    const std::string right = CAccountProof::DeriveKey("DEMO00023", s_broker->Password("DEMO00023"));
    EXPECT_EQ(Fetch(client, locked, 0, false, CAccountProof::Make(right, challenge, locked, "0")).error,
              CAccountProof::kRefusedCode);
}

// A proof seen once on the wire must open nothing again: each connection has its own challenge,
// and each account-file request uses it up.
TEST_F(FileServerTest, AccountProofHoldsForOneChallengeOfOneConnection) {
    const std::string file = "acnt/DEMO000071/account.dat.gz.sig";
    const std::string key = CAccountProof::DeriveKey("DEMO000071", s_broker->Password("DEMO000071"));
    CBrokerClient first(s_broker->FilePort(), true), second(s_broker->FilePort(), true);
    const std::string firstChallenge = Greet(first), secondChallenge = Greet(second);
    ASSERT_EQ(firstChallenge.size(), CAccountProof::kChallengeSize);
    EXPECT_NE(firstChallenge, secondChallenge);
    // The version check before login needs no proof, and its replies keep the challenge.
    EXPECT_EQ(Greet(first), firstChallenge);

    const std::string proof = CAccountProof::Make(key, firstChallenge, file, "0");
    // On another connection the proof is refused.
    EXPECT_EQ(Fetch(second, file, 0, false, proof).error, CAccountProof::kRefusedCode);
    Segment served = Fetch(first, file, 0, false, proof);
    EXPECT_EQ(served.error, 0u);
    EXPECT_FALSE(served.data.empty());
    EXPECT_NE(served.challenge, firstChallenge);
    // Replayed on its own connection, it is refused too; the next challenge opens the file again.
    EXPECT_EQ(Fetch(first, file, 0, false, proof).error, CAccountProof::kRefusedCode);
    const std::string next = Greet(first);
    EXPECT_EQ(Fetch(first, file, 0, false, CAccountProof::Make(key, next, file, "0")).error, 0u);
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

    std::string output;
    ASSERT_TRUE(RunInit(CDemoBrokerFixture::Program(), broker.State(), broker.Root(), output)) << output;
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
    ASSERT_EQ(CallSealed(client, crypto, 20000, login).header.errorCode, 0u);

    // Once keyed, the session's requests travel sealed.
    const auto call = [&](const std::string& request) { return CallSealed(client, crypto, 30002, request); };
    CBrokerReply reply = call(form);
    ASSERT_EQ(reply.header.errorCode, 0u);
    EXPECT_EQ(reply.body, "Orvexa2/form/big.zfm\x01" + std::to_string(40 * 1024) + "\x01" + BigForm());
    EXPECT_NE(call("qzvtk\x01Orvexa2/../big.zfm\x01").header.errorCode, 0u);
    EXPECT_NE(call("qzvtk\x01Orvexa2/data/FormVerTbl.fgx\x01").header.errorCode, 0u);
    // A name the file system refuses is no such form; it used to abort the whole broker.
    EXPECT_EQ(call("qzvtk\x01Orvexa2/form/" + std::string(300, 'a') + "\x01").header.errorCode, 90004u);
    const std::string longName = "{\"userId\":\"qzvtk\", \"filePath\":\"data/master/" +
                                 std::string(5000, 'b') + "\", \"dataIndex\":\"0\"}";
    EXPECT_EQ(call(longName + '\0').header.errorCode, 90004u);
    EXPECT_EQ(call(form).header.errorCode, 0u);

    // A master file in chunks: the JSON answer, a NUL, then the chunk.
    std::string gz;
    ASSERT_TRUE(CFileBytes::Read(s_broker->State() + "/served/Orvexa2/data/master/omast.dat.gz", gz));
    std::string chunks;
    for (size_t index = 0; index < gz.size();) {
        std::string request =
            "{\"userId\":\"qzvtk\", \"filePath\":\"data/master/omast.dat.gz\", \"dataIndex\":\"" +
            std::to_string(index) + "\"}" + '\0';
        CBrokerReply chunk = call(request);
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
    EXPECT_EQ(call(other + '\0').header.errorCode, 90005u);
    const std::string outside =
        "{\"userId\":\"qzvtk\", \"filePath\":\"data/master/../../acnt/DEMO01/account.dat.gz\", "
        "\"dataIndex\":\"0\"}";
    EXPECT_NE(call(outside + '\0').header.errorCode, 0u);
}

TEST_F(FileServerTest, UserScreensAreStoredPerUserAndFetchedBack) {
    CEnvMgr::Reset(s_broker->Root() + "/Bin/Pelion");
    CClientCrypto crypto;
    ASSERT_TRUE(crypto.Load(std::string(ZEL_BINARY_DIR) + "/Bin") && crypto.MakeKey());
    CBrokerClient client(s_broker->MainPort());
    const std::string upload = "S1\x01u1.fgx\x01" "cap\x01me\x01" "desc\x01" "12\x01\x01" "5\x01" "ab\x01" "cd";
    EXPECT_EQ(client.Call(30012, upload).header.errorCode, 90002u); // not before a login
    CBrokerReply key = client.Call(10, "");
    ASSERT_EQ(client.Call(11, crypto.KeyBlock(key.body.substr(3))).header.errorCode, 0u);
    const std::string login =
        Field("DEMO01", 10) + Field(s_broker->Password("DEMO01"), 20) + "E" + std::string(19, '0');
    ASSERT_EQ(CallSealed(client, crypto, 20000, login).header.errorCode, 0u);
    const auto call = [&](int tr, const std::string& body) { return CallSealed(client, crypto, tr, body); };

    EXPECT_EQ(call(30013, "S1\x01u1.fgx").header.errorCode, 1u); // nothing stored yet
    ASSERT_EQ(call(30012, upload).header.errorCode, 0u);
    CBrokerReply fetched = call(30013, "S1\x01u1.fgx");
    ASSERT_EQ(fetched.header.errorCode, 0u);
    EXPECT_EQ(fetched.body, "x\x01u1.fgx\x01" "cap\x01" "5\x01" "ab\x01" "cd");
    struct stat info {};
    ASSERT_EQ(::stat((s_broker->State() + "/userforms/DEMO01/S1").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Identifiers and names stay plain file names; the size must match the bytes.
    for (const std::string& bad : {"../S1\x01u1.fgx\x01" "c\x01m\x01" "d\x01\x01\x01" "1\x01x"s,
                                   "S2\x01../u1.fgx\x01" "c\x01m\x01" "d\x01\x01\x01" "1\x01x"s,
                                   "S3\x01u3.fgx\x01" "c\x01m\x01" "d\x01\x01\x01" "9\x01x"s, "S4"s})
        EXPECT_EQ(call(30012, bad).header.errorCode, 90003u);
    EXPECT_EQ(call(30013, "../DEMO01/S1\x01u1.fgx").header.errorCode, 1u);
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

TEST(FileServerState, InitLeavesFormsPastTheFormLimitUnreadAndUnserved) {
    CDemoBrokerFixture broker;
    ASSERT_TRUE(broker.Initialised()) << broker.Output();
    const std::filesystem::path forms = std::filesystem::path(broker.Root()) / "Form";
    ASSERT_TRUE(CFileBytes::WriteReplacing((forms / "1001.fgx").string(), BigForm()));
    ASSERT_TRUE(CFileBytes::WriteReplacing((forms / "9999.fgx").string(), "<FORM CODE='9999'>"));
    std::filesystem::resize_file(forms / "9999.fgx", CFgxFormat::kFormLimit + 1);

    std::string output;
    ASSERT_TRUE(RunInit(CDemoBrokerFixture::Program(), broker.State(), broker.Root(), output)) << output;
    const std::filesystem::path served = std::filesystem::path(broker.State()) / "served" / "Orvexa2";
    EXPECT_TRUE(std::filesystem::exists(served / "form" / "1001.fgx"));
    EXPECT_FALSE(std::filesystem::exists(served / "form" / "9999.fgx"));
    std::string packed, table;
    ASSERT_TRUE(CFileBytes::Read((served / "data" / "FormVerTbl.fgx").string(), packed));
    ASSERT_TRUE(CFgxFormat::Unpack(packed, table, nullptr, 1 << 20));
    EXPECT_NE(table.find("FILENAME='1001.fgx'"), std::string::npos) << table;
    EXPECT_EQ(table.find("9999"), std::string::npos) << table;
}
