#pragma once
// The quote and quote-board screens open on live data in the whole chain, and the checks that
// real time flows into them again after an outage, in the same processes.

#include "ScreenChain.h"

#include <set>

// The processes whose program is that file (the installation's own copies).
inline std::set<int> ProcessesOf(const std::string& program) {
    namespace fs = std::filesystem;
    std::set<int> pids;
    std::error_code error;
    const fs::path wanted = fs::weakly_canonical(program, error);
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ignored;
        if (fs::read_symlink(entry.path() / "exe", ignored) == wanted) pids.insert(std::stoi(name));
    }
    return pids;
}

class CLiveScreensChainTest : public CScreenChainTest {
protected:
    // 1101 and 1001 open on live data: 1101 on its default code 2330.
    void OpenLiveScreens() {
        CScreenDriver& d = m_driver;
        d({"open", "1101"});
        ASSERT_TRUE(d.Until({"prop", "1101", "Status.TEXT"}, Is("即時更新中"), 30000)) << Log();
        EXPECT_EQ(d({"var", "1101", "190001_1.CODE"}).substr(0, 4), "2330");
        d({"open", "1001"});
        ASSERT_TRUE(d.Until({"prop", "1001", "Status.TEXT"}, StartsWith("即時更新中"), 30000)) << Log();
        m_main = ProcessesOf(m_root + "/Bin/Main");
        m_pelion = ProcessesOf(m_root + "/Bin/Pelion");
        ASSERT_EQ(m_main.size(), 1u);
        ASSERT_EQ(m_pelion.size(), 1u);
    }
    // Both screens move again within ms: 1101's volume and 1001's volume column.
    void ExpectRealTimeFlows(const char* what, int ms = 30000) {
        CScreenDriver& d = m_driver;
        const std::string volume = d({"var", "1101", "190001_1.TOTVOL"});
        const std::string board = d({"var", "1001", "190004_1.TOTVOL"});
        EXPECT_TRUE(d.Until({"var", "1101", "190001_1.TOTVOL"}, Differs(volume), ms))
            << what << "\n"
            << Log() << "\n--- PelionDlg.log ---\n"
            << Read(m_root + "/Log/PelionDlg.log");
        EXPECT_TRUE(d.Until({"var", "1001", "190004_1.TOTVOL"}, Differs(board), ms)) << what;
        EXPECT_EQ(d({"prop", "1101", "Status.TEXT"}), "即時更新中") << what;
        EXPECT_TRUE(d({"prop", "1001", "Status.TEXT"}).starts_with("即時更新中")) << what;
        // The same processes: nothing was started again.
        EXPECT_EQ(ProcessesOf(m_root + "/Bin/Main"), m_main) << what;
        EXPECT_EQ(ProcessesOf(m_root + "/Bin/Pelion"), m_pelion) << what;
    }

    static std::function<bool(const std::string&)> Is(std::string wanted) {
        return [wanted](const std::string& value) { return value == wanted; };
    }
    static std::function<bool(const std::string&)> StartsWith(std::string wanted) {
        return [wanted](const std::string& value) { return value.starts_with(wanted); };
    }
    static std::function<bool(const std::string&)> Differs(std::string before) {
        return [before](const std::string& value) { return !value.empty() && value != before; };
    }

    std::set<int> m_main, m_pelion;
};
