// The gateway's settings against the demo gateway: fetched once, retried after a failure, the
// machine's values added, the default PFX path kept inside the home folder, the store items.

#include "../GatewaySuite.h"
#include "../ScopedEnv.h"
#include "TempDir.h"
#include "system/VantorSettings.h"

#include <gtest/gtest.h>

using namespace Vantor;

namespace {

class GatewaySettingsTest : public GatewaySuite {
protected:
    static int SysCfgRequests() {
        std::string log;
        CFileBytes::Read(s_gateway->GatewayFolder() + "/requests.log", log);
        int count = 0;
        for (size_t at = log.find("/api/getSysCfg"); at != std::string::npos;
             at = log.find("/api/getSysCfg", at + 1))
            ++count;
        return count;
    }
    // A fresh fetch with these reply elements replaced.
    static void FetchWith(const std::string& replyLines, const std::string& custType = {}) {
        s_gateway->SetScenario("[Reply.getSysCfg]\n" + replyLines);
        ResetSettings();
        Halgate().CustType = custType;
    }

    TempDir m_home;
    ScopedEnv m_homeEnv{"HOME", m_home.str()};
    ScopedEnv m_dataEnv{"XDG_DATA_HOME", std::nullopt};
};

} // namespace

TEST_F(GatewaySettingsTest, FetchedOnceWithTheMachinesValues) {
    const int before = SysCfgRequests();
    EXPECT_EQ(GetSetting("pfx.pwd.minLen"), "8");
    EXPECT_EQ(GetAppDlUrl(), Setting("Gateway", "BaseUrl") + "/download/Vantor");
    EXPECT_EQ(SysCfgRequests(), before + 1);

    const std::string home = m_home.str();
    EXPECT_EQ(GetUserHome(), home);
    EXPECT_EQ(GetSetting("env.localAppDataPath"), home + "/.local/share");
    EXPECT_EQ(GetSetting("env.userPrivateKeyFolder"), home + "/Nortika");
    EXPECT_EQ(GetSetting("env.userPfxFilePath"), home + "/Certs/Brelmont.pfx");
    EXPECT_EQ(GetSetting("env.defaultPfxFilePath"), home + "/Certs/Brelmont.pfx");
    EXPECT_EQ(GetSetting("env.clientVersion"), "1.3");
    EXPECT_TRUE(GetSetting("env.userDeskTop").starts_with(home));
    EXPECT_EQ(GetSetting("env.write.primaryCertStore"), "pfx");
    EXPECT_EQ(GetSetting("env.read.secondaryCertStore"), "ieCertStore");
    EXPECT_EQ(GetUserIdno(), "");
    EXPECT_EQ(SysCfgRequests(), before + 1);

    SetSetting("userIdno", "A123456789");
    EXPECT_EQ(GetUserIdno(), "A123456789");
    // A reply element named like a value of this machine does not win.
    FetchWith("env.userHome=/etc\nenv.userPrivateKeyFolder=/tmp\n");
    EXPECT_EQ(GetUserHome(), home);
    EXPECT_EQ(GetSetting("env.userPrivateKeyFolder"), home + "/Nortika");
}

TEST_F(GatewaySettingsTest, AFailedFetchIsTriedAgain) {
    s_gateway->SetScenario("[Fault]\ngetSysCfg=500\n");
    EXPECT_EQ(GetSetting("pfx.pwd.minLen"), "");
    EXPECT_EQ(GetUserHome(), "");
    s_gateway->SetScenario("[Reply.getSysCfg]\nrtnCode=2\n");
    EXPECT_EQ(GetSetting("pfx.pwd.minLen"), "");
    s_gateway->SetScenario("");
    EXPECT_EQ(GetSetting("pfx.pwd.minLen"), "8");
}

TEST_F(GatewaySettingsTest, DefaultPfxPathStaysInTheHomeFolder) {
    const std::string home = m_home.str();
    struct Case {
        const char* folder;
        const char* name;
        const char* custType;
        std::string path;
    } cases[] = {
        {"#userHome#\\Certs", "#custType##userId#.pfx", "", home + "/Certs/S.pfx"},
        {"#userHome#\\Certs", "#custType##userId#.pfx", "FT", home + "/Certs/F.pfx"},
        {"#userHome#\\Certs\\", "#userId#.pfx", "", home + "/Certs/U7.pfx"}, // no second separator
        {"#userHome#", "#cn#a.pfx", "", home + "/a.pfx"},                    // cn is empty at the fetch
        {"#userHome#\\..\\..\\etc", "x.pfx", "", ""},
        {"#userHome#\\Certs", "..\\x.pfx", "", ""},
        {"/tmp", "x.pfx", "", ""},
        {"Certs", "x.pfx", "", ""},
        {"#userHome#\\Certs", "", "", ""},
        {"", "x.pfx", "", ""},
    };
    for (const Case& c : cases) {
        // The gateway sends a userId only in the third case.
        const std::string userId = std::string(c.name) == "#userId#.pfx" ? "userId=U7\n" : "";
        FetchWith(std::string("default.pfxFilePath=") + c.folder + "\ndefault.pfxFileName=" + c.name + "\n" +
                      userId,
                  c.custType);
        EXPECT_EQ(GetSetting("env.userPfxFilePath"), c.path)
            << c.folder << " " << c.name << " " << c.custType;
        EXPECT_EQ(GetSetting("env.defaultPfxFilePath"), c.path);
    }
}

TEST_F(GatewaySettingsTest, CertificateStoreItems) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"pfx,ieCertStore", "pfx", "ieCertStore"},
        {"ieCertStore", "ieCertStore", ""},
        {"pfx,", "pfx", ""},
        {"pfx,PFX", "pfx", ""},
        {"a,b,c", "", ""},
        {",pfx", "", ""},
        {"ieCertStore,pfx", "ieCertStore", "pfx"}};
    for (const auto& [value, primary, secondary] : cases) {
        FetchWith(std::string("cert.expType=") + value + "\ncert.readOrder=" + value + "\n");
        EXPECT_EQ(GetSetting("env.write.primaryCertStore"), primary) << value;
        EXPECT_EQ(GetSetting("env.write.secondaryCertStore"), secondary) << value;
        EXPECT_EQ(GetSetting("env.read.primaryCertStore"), primary) << value;
        EXPECT_EQ(GetSetting("env.read.secondaryCertStore"), secondary) << value;
    }
}
