/*
 * Each test gets the suite's shared frame with its own user record attached and an emptied tool
 * bar log. A test fills that record, opens a screen with OpenVars and passes rows through Fill and
 * Items, which take and give UTF-8 while the form variables hold Big5.
 */
#pragma once
// Screens for the VM methods on the user's accounts, files, fetches and user screens: the form
// API screens with a logged-in user handed to the frame and the stand-in tool bars.

#include "FormApiFixture.h"
#include "ZelUserInfo.h"
#include "modules/TestToolBar.h"

class UserApiTest : public FormApiTest {
protected:
    void SetUp() override {
        FormApiTest::SetUp();
        s_frame->SetZelUserInfo(&m_user);
        m_toolBars = ToolBars();
        ASSERT_NE(m_toolBars, nullptr);
        m_toolBars->log.clear();
    }
    // The base closes the screens first, while the user is still set. The frame outlives the test
    // but m_user does not, so the pointer is then withdrawn.
    void TearDown() override {
        FormApiTest::TearDown();
        s_frame->SetZelUserInfo(nullptr);
    }
    // Only the name is converted to Big5; the other fields are stored as given.
    static ZelAccInfo Account(const std::string& market, const std::string& branch, const std::string& number,
                              const std::string& name) {
        ZelAccInfo account;
        account[ZelAccInfo::Market] = market;
        account[ZelAccInfo::BrokerID] = branch;
        account[ZelAccInfo::AccntNum] = number;
        account[ZelAccInfo::AccntName] = Big5(name);
        return account;
    }
    // Text variables of these names.
    Screen OpenVars(const std::vector<std::string>& names, const std::string& script = "") {
        std::string variables;
        for (const std::string& name : names)
            variables += "<FORMVAR TYPE=\"5\" LEN=\"4\">" + name + "</FORMVAR>";
        return OpenProbes(script, "S001", variables);
    }
    // The screen must declare the name, since the lookup is dereferenced directly.
    static IZelFormVar& Var(const Screen& screen, const char* name) { return *screen.form->GetFormVar(name); }
    static void Fill(const Screen& screen, const char* name, const std::vector<std::string>& items) {
        IZelFormVar& variable = Var(screen, name);
        // Clearing first keeps old rows from outlasting a shorter list: one item over three rows
        // leaves one.
        variable.RemoveAll();
        for (size_t i = 0; i < items.size(); ++i)
            variable.SetStr(Big5(items[i]), static_cast<int>(i));
    }
    static std::vector<std::string> Items(const Screen& screen, const char* name) {
        std::vector<std::string> items;
        for (const std::string& item : FormApiTest::Items(Var(screen, name)))
            items.push_back(Utf8(item));
        return items;
    }
    static CTestToolBars* ToolBars() {
        // RTLD_NOLOAD finds the library only if it is already loaded, so this never brings in a
        // copy itself.
        void* library = dlopen((Root() / "Bin" / "libScriptTestToolBar.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        auto get = library ? reinterpret_cast<PFN_ZelTestToolBars>(dlsym(library, "ZelTestToolBars")) : nullptr;
        // This drops just the reference taken above; the earlier load keeps the function's address
        // valid.
        if (library) dlclose(library);
        return get ? get() : nullptr;
    }

    ZelUserInfo m_user;
    CTestToolBars* m_toolBars = nullptr;
};
