// The per-user certificate settings file: what it holds, who can open it, and files it refuses.
#include "CaFixture.h"

#include "CaSettings/CaSettings.h"

#include <sys/stat.h>

namespace {

TEST_F(CaTest, StoredEntryReadsBackSealedForTheUserOnly) {
    const std::string chineseFolder = folder + "/憑證/";
    ASSERT_TRUE(CCaSettings::Write(kUser, "Pw12345678", chineseFolder));
    // A second store for the user replaces the entry.
    ASSERT_TRUE(CCaSettings::Write(kUser, "Pw1234", folder));
    CaSettingsEntry entry;
    ASSERT_TRUE(CCaSettings::Read(kUser, entry, nullptr));
    EXPECT_EQ(entry.userId, kUser);
    EXPECT_EQ(entry.password, "Pw1234");
    EXPECT_EQ(entry.folder, folder);

    const std::string path = CCaSettings::FilePath(kUser);
    EXPECT_EQ(fs::path(path).filename().string(), CUtilLib::JEncode(kUser) + "edca.dat");
    EXPECT_TRUE(fs::equivalent(fs::path(path).parent_path(), m_root.path() / "Data/UserDef"));
    const std::string bytes = m_root.Read("Data/UserDef/" + fs::path(path).filename().string());
    // The user id the certificate service checks, then a key length of 0: no key beside the data.
    EXPECT_EQ(bytes.substr(0, 14), std::string("DEMO01    ") + std::string(4, '\0'));
    EXPECT_EQ(bytes.find("Pw1234"), std::string::npos);
    EXPECT_EQ(bytes.find(folder), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Under another user's secret the file opens to nothing.
    ::setenv("XDG_CONFIG_HOME", (m_root.path() / "other-user").c_str(), 1);
    CUserSecret::Reset();
    EXPECT_FALSE(CCaSettings::Read(kUser, entry, nullptr));
}

TEST_F(CaTest, MissingOrForeignFilesGiveNoEntry) {
    CaSettingsEntry entry;
    int readError = 0;
    EXPECT_FALSE(CCaSettings::Read(kUser, entry, &readError));
    EXPECT_EQ(readError, ENOENT);

    // The file of one user copied to another user's name is refused by its first 10 bytes, and
    // that user's saves leave it alone.
    ASSERT_TRUE(CCaSettings::Write("OTHER1", "Pw1234", folder));
    fs::copy_file(CCaSettings::FilePath("OTHER1"), CCaSettings::FilePath(kUser));
    const std::string foreign = m_root.Read("Data/UserDef/" + fs::path(CCaSettings::FilePath(kUser)).filename().string());
    EXPECT_FALSE(CCaSettings::Read(kUser, entry, nullptr));
    EXPECT_FALSE(CCaSettings::Write(kUser, "Pw1234", folder));
    EXPECT_FALSE(CCaSettings::WriteAll(kUser, {}));
    EXPECT_EQ(m_root.Read("Data/UserDef/" + fs::path(CCaSettings::FilePath(kUser)).filename().string()), foreign);
}

TEST_F(CaTest, EntryOfTheUserIsTheOneWhoseIdEndsAtABlank) {
    std::string sealed;
    ASSERT_TRUE(CUserSecret::Protect(
        CCaSettings::PackRecords(
            {{"DEMO011", "Other", "/a/"}, {"DEMO01", "Pw1234", "/b/"}, {"DEMO01", "x", "/c/"}}),
        sealed));
    m_root.Write("Data/UserDef/" + CUtilLib::JEncode(kUser) + "edca.dat",
                 std::string("DEMO01    ") + std::string(4, '\0') + sealed);
    CaSettingsEntry entry;
    ASSERT_TRUE(CCaSettings::Read(kUser, entry, nullptr));
    EXPECT_EQ(entry.password, "Pw1234"); // its padding removed
    EXPECT_EQ(entry.folder, "/b/");
}

TEST(CaRecords, EntriesPackAndCutShortRecordsAreRefused) {
    const std::vector<CaSettingsEntry> entries = {{"A1", "pw", "/x/"},
                                                  {"DEMO01", "0123456789abcdefghij", "/中文/S"}}; // UTF-8
    const std::string packed = CCaSettings::PackRecords(entries);
    std::vector<CaSettingsEntry> back;
    ASSERT_TRUE(CCaSettings::UnpackRecords(packed, back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].userId, "A1");
    EXPECT_EQ(back[1].password, "0123456789abcdefghij");
    EXPECT_EQ(back[1].folder, "/中文/S"); // UTF-8
    for (size_t cut : {size_t(0), size_t(3), size_t(10), size_t(27), packed.size() - 1}) {
        EXPECT_FALSE(CCaSettings::UnpackRecords(std::string_view(packed).substr(0, cut), back)) << cut;
    }
    // A text length past the end of the records.
    std::string lying = CCaSettings::PackRecords({{"A1", "pw", "/x/"}});
    lying[lying.size() - 7] = '\x7f';
    EXPECT_FALSE(CCaSettings::UnpackRecords(lying, back));
}

// The earlier form: a count, then 10-byte id and password fields and the folder with its length.
std::string FixedRecords(const std::string& id, const std::string& password, const std::string& folder) {
    std::string out("\1\0\0\0", 4);
    std::string field = id;
    field.resize(10, ' ');
    out += field;
    field = password;
    field.resize(10, ' ');
    out += field;
    out += char(folder.size());
    out += std::string(3, '\0');
    return out + folder;
}

TEST_F(CaTest, EarlierFormReadsAndIsRewrittenAtTheNextSave) {
    std::string sealed;
    ASSERT_TRUE(CUserSecret::Protect(FixedRecords(kUser, "Pw12345678", "/old/"), sealed));
    const std::string file = "Data/UserDef/" + fs::path(CCaSettings::FilePath(kUser)).filename().string();
    m_root.Write(file, std::string("DEMO01    ") + std::string(4, '\0') + sealed);
    CaSettingsEntry entry;
    ASSERT_TRUE(CCaSettings::Read(kUser, entry));
    EXPECT_EQ(entry.password, "Pw12345678");
    EXPECT_EQ(entry.folder, "/old/");

    // A password of 20 characters, which the earlier form could not hold, is kept whole.
    ASSERT_TRUE(CCaSettings::Write(kUser, "Twenty-Characters-Pw", "/new/"));
    ASSERT_TRUE(CCaSettings::Read(kUser, entry));
    EXPECT_EQ(entry.password, "Twenty-Characters-Pw");
    std::string records;
    ASSERT_TRUE(CUserSecret::Unprotect(std::string_view(m_root.Read(file)).substr(14), records));
    EXPECT_TRUE(records.starts_with(std::string("EDCA\x02\0\0\0", 8)));
}

TEST_F(CaTest, RemovingTheLastEntryDeletesTheFile) {
    ASSERT_TRUE(CCaSettings::WriteAll(kUser, {{"A123456789", "Pw1234", "/a/"}, {"B223456781", "Pw5678", "/b/"}}));
    std::vector<CaSettingsEntry> entries;
    ASSERT_TRUE(CCaSettings::ReadAll(kUser, entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].userId, "B223456781");
    EXPECT_EQ(entries[1].folder, "/b/");
    ASSERT_TRUE(CCaSettings::WriteAll(kUser, {}));
    EXPECT_FALSE(fs::exists(CCaSettings::FilePath(kUser)));
}

} // namespace
