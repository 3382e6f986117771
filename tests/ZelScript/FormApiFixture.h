#pragma once
// Screens for the VM methods on forms, screens, dialogs, windows and desktop services: the
// real frame and forms of ScriptTest, with the main program, the real-time registry and the
// dialogs library stood in for, and probes that record what a script expression gave.

#include "IZelRealtime.h"
#include "MainProcDouble.h"
#include "RTPacket.h"
#include "ScriptFixture.h"
#include "modules/TestDialogs.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

// The main program as the script methods reach it: screens it opens and finds, and the calls
// it receives.
class CScreensDouble : public CMainProcDouble {
public:
    IZelForm* OpenScreen(const std::string& code, const std::vector<std::string>* args,
                         int countCheck) override {
        calls.push_back("open " + code + " " + std::to_string(countCheck));
        return opener ? opener(code, args) : nullptr;
    }
    void FindOpenForms(const std::string& code, std::vector<IZelForm*>& forms) override {
        auto lower = [](std::string text) {
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            return text;
        };
        for (IZelForm* form : open)
            if (lower(form->GetFormCode()) == lower(code)) forms.push_back(form);
    }
    void CloseApp() override { calls.push_back("close"); }
    void ToggleFullScreen() override { calls.push_back("full screen"); }
    void LoadUserSetting() override { calls.push_back("load settings"); }
    void ReloadSetting() override { calls.push_back("reload settings"); }

    std::function<IZelForm*(const std::string&, const std::vector<std::string>*)> opener;
    std::vector<IZelForm*> open;
    std::vector<std::string> calls;
};

// The real-time registry: registrations are recorded and marked on the packet.
class CRealtimeRecorder : public IZelRealtime {
public:
    void Init(IZelMainFrame*) override {}
    void SetMainWindow(IZelMainProc*) override {}
    RTPacket* GetRTPacket(const char*) override { return nullptr; }
    CRTPacketMap& GetRTPacketMap() override { return m_packets; }
    void ReceiveRealtimeData(const std::string&, const uint8_t*, long) override {}
    int ParseRealtimeData(const std::string&, const uint8_t*, long, std::vector<std::string>*) override {
        return 0;
    }
    void RegistRealtime(IZelForm*, RTPacket* packet) override {
        calls.push_back("regist " + packet->m_strName);
        packet->m_bRegistered = 1;
    }
    void UnregistRealtime(IZelForm*, RTPacket* packet) override {
        calls.push_back("unregist " + packet->m_strName);
        packet->m_bRegistered = 0;
    }
    void OnTimer(unsigned) override {}
    void GetServerTypes(std::map<int32_t, int32_t>&) override {}
    void SetRealtimeCnt(unsigned long) override {}

    std::vector<std::string> calls;

private:
    CRTPacketMap m_packets;
};

class FormApiTest : public ScriptTest {
protected:
    static constexpr const char* kProbes = "import ZelApi\n"
                                           "def probe(expr):\n"
                                           "    global r\n"
                                           "    try:\n"
                                           "        r = repr(eval(expr))\n"
                                           "    except Exception as e:\n"
                                           "        r = type(e).__name__ + ': ' + str(e)\n";

    void SetUp() override {
        ScriptTest::SetUp();
        // The frame loads its start palette when it gets the main program.
        const std::filesystem::path palette = Root() / "Data" / "ColorPal1.xml";
        if (!std::filesystem::exists(palette))
            std::filesystem::copy_file(std::string(ZEL_SOURCE_DIR) + "/installation/Data/ColorPal1.xml",
                                       palette);
        s_frame->SetMainWindow(&m_main);
        m_dialogs = Dialogs();
        ASSERT_NE(m_dialogs, nullptr);
        *m_dialogs = CTestDialogs();
    }
    void TearDown() override {
        ScriptTest::TearDown();
        s_frame->SetMainWindow(nullptr);
    }
    // A screen with the probe function, the extra script, variables and controls.
    Screen OpenProbes(const std::string& script = "", const std::string& code = "S001",
                      const std::string& variables = "", const std::string& controls = "",
                      IZelRealtime* realtime = nullptr) {
        return OpenScript(std::string(kProbes) + script, code, variables, controls, realtime);
    }
    // repr() of the expression's value, or the error's type and text (UTF-8).
    static std::string Probe(const Screen& screen, const std::string& expression) {
        screen.script->RunFunctionArgs("probe", {Big5(expression)});
        return Global(screen.script, "r");
    }
    static std::vector<std::string> Items(IZelFormVar& variable) {
        std::vector<std::string> items;
        for (int i = 0; i < variable.GetSize(); ++i)
            items.push_back(variable.GetStr(i));
        return items;
    }
    static std::string Property(const Screen& screen, const char* control, const char* property) {
        std::string value;
        EXPECT_TRUE(screen.form->GetControl(control)->GetPropA(property, value));
        return value;
    }
    // The stand-in dialogs library the frame loaded.
    static CTestDialogs* Dialogs() {
        void* library = dlopen((Root() / "Bin" / "libZelMiscDlg.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        auto get = library ? reinterpret_cast<PFN_ZelTestDialogs>(dlsym(library, "ZelTestDialogs")) : nullptr;
        if (library) dlclose(library);
        return get ? get() : nullptr;
    }

    CScreensDouble m_main;
    CTestDialogs* m_dialogs = nullptr;
};
