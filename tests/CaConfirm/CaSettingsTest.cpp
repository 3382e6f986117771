// The per-user certificate settings file: what it holds, who can open it, and files it refuses.
#include "CaFixture.h"

#include "Main/CaSettings.h"
#include "Main/PacketLog.h"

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
    CDiagLog log("ca2confirm");
    CaSettingsEntry entry;
    EXPECT_FALSE(CCaSettings::Read(kUser, entry, &log));
    EXPECT_NE(DiagLog().find("Error: File/Read failed, err=2\r\n"), std::string::npos);

    // The file of one user copied to another user's name is refused by its first 10 bytes.
    ASSERT_TRUE(CCaSettings::Write("OTHER1", "Pw1234", folder));
    fs::copy_file(CCaSettings::FilePath("OTHER1"), CCaSettings::FilePath(kUser));
    EXPECT_FALSE(CCaSettings::Read(kUser, entry, nullptr));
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
    const std::vector<CaSettingsEntry> entries = {{"A1", "pw", "/x/"}, {"DEMO01", "0123456789", "/中文/S"}};
    const std::string packed = CCaSettings::PackRecords(entries);
    std::vector<CaSettingsEntry> back;
    ASSERT_TRUE(CCaSettings::UnpackRecords(packed, back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].userId, "A1        ");
    EXPECT_EQ(back[0].password, "pw        ");
    EXPECT_EQ(back[1].folder, "/中文/S");
    for (size_t cut : {size_t(0), size_t(3), size_t(10), size_t(27), packed.size() - 1}) {
        EXPECT_FALSE(CCaSettings::UnpackRecords(std::string_view(packed).substr(0, cut), back)) << cut;
    }
    // A folder length past the end of the records.
    std::string lying = CCaSettings::PackRecords({{"A1", "pw", "/x/"}});
    lying[24] = '\x7f';
    EXPECT_FALSE(CCaSettings::UnpackRecords(lying, back));
}

TEST_F(CaTest, PasswordLongerThanItsFieldIsNotStored) {
    EXPECT_FALSE(CCaSettings::Write(kUser, "密碼密碼", folder));
    EXPECT_FALSE(fs::exists(CCaSettings::FilePath(kUser)));
}

} // namespace
