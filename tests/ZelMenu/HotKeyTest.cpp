#include "IZelHotKey.h"
#include "MenuFixture.h"

#include "MainProcDouble.h"
#include "ZelMsg.h"
#include "winmsg/WinMsg.h"

#include <QTest>
#include <QWindow>

#include <fstream>
#include <sstream>

namespace {

constexpr uint32_t kRights[4] = {0x00100401, 0, 0, 0};

const char* const kMenuXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<MENU>
  <NODE TRCODE="1101" TYPE="FORM" DISP="Y" GRADE="00100401">報價</NODE>
  <NODE TRCODE="1102" TYPE="FORM" DISP="Y" GRADE="00100401">成交</NODE>
  <NODE TRCODE="1103" TYPE="FORM" DISP="Y" GRADE="00100401">委託</NODE>
</MENU>
)";

class HotKeyFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        m_menu = OpenMenu("ZelMenu.xml", kMenuXml, nullptr, kRights);
        m_proc.hwnd = m_window.GetHwnd();
    }
    // Hot keys opened the way the form main frame does.
    std::shared_ptr<IZelHotKey> OpenHotKeys(const std::string* xml) {
        if (xml) m_root.Write("Data/UserDef/ZelHotKey.xml", *xml);
        auto hotKey = Make<IZelHotKey>("ZelHotKey");
        hotKey->SetZelMenu(m_menu.get());
        hotKey->Open("ZelHotKey.xml");
        hotKey->SetMainProc(&m_proc);
        return hotKey;
    }
    // The modifiers of the key event being handled, as a real key press leaves them.
    void Hold(Qt::KeyboardModifiers modifiers) { QTest::keyPress(&m_keys, Qt::Key_F5, modifiers); }
    std::string UserFile(const std::string& name) const {
        std::ifstream file(m_root.path() / "Data/UserDef" / name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::shared_ptr<IZelMenu> m_menu;
    std::vector<uint64_t> m_commands;
    CMsgWindow m_window{[this](const CMsg& msg) -> int64_t {
        if (msg.message == zel::WM_COMMAND) m_commands.push_back(msg.wParam);
        return 0;
    }};
    CMainProcDouble m_proc;
    QWindow m_keys;
};

const std::string kHotKeys = R"(<?xml version="1.0" encoding="UTF-8"?>
<hotkey>
  <node TRCODE="1101" KEYCODE="112" MOD="c"> Ctrl+F1 </node>
  <NODE TRCODE="1102" KEYCODE="113">F2</NODE>
  <NODE TRCODE="1103" KEYCODE="114" MOD="S">F2</NODE>
  <NODE TRCODE="9999" KEYCODE="115">&lt;F4&amp;'</NODE>
  <OTHER TRCODE="1101" KEYCODE="116">F5</OTHER>
</hotkey>
)";

TEST_F(HotKeyFixture, ModifiersDecideWhichHotKeyFires) {
    auto hotKey = OpenHotKeys(&kHotKeys);
    const int f1 = m_menu->GetMenuItemByCode("1101")->m_nID;
    const int f3 = m_menu->GetMenuItemByCode("1103")->m_nID;
    struct Case {
        Qt::KeyboardModifiers held;
        int key;
        int fired;
        int command;
    } cases[] = {
        {Qt::ControlModifier, zel::VK_F1, 1, f1},
        {Qt::ControlModifier | Qt::ShiftModifier, zel::VK_F1, 1, f1}, // Ctrl fits whatever Shift does
        {Qt::NoModifier, zel::VK_F1, 0, 0},
        {Qt::ShiftModifier, zel::VK_F1 + 2, 1, f3},
        {Qt::NoModifier, zel::VK_F1 + 2, 0, 0},
        {Qt::NoModifier, zel::VK_F1 + 1, 0, 0}, // "F2" was replaced by the later node
        {Qt::NoModifier, zel::VK_F1 + 3, 0, 0}, // a screen this menu lacks never fires
        {Qt::NoModifier, zel::VK_F1 + 4, 0, 0}, // not a NODE
    };
    for (const Case& c : cases) {
        m_commands.clear();
        Hold(c.held);
        EXPECT_EQ(hotKey->ProcessKey(c.key), c.fired) << c.key << " " << c.held.toInt();
        EXPECT_EQ(m_commands, c.fired ? std::vector<uint64_t>{uint64_t(c.command)} : std::vector<uint64_t>{});
    }
    // A hot key without a modifier does not fire while Ctrl or Shift is held.
    auto* map = hotKey->GetHotKeyMap();
    (*map)["F7"] = new ZelHotKey{zel::VK_F1 + 6, 0, "1102", "F7", m_menu->GetMenuItemByCode("1102")};
    for (auto held : {Qt::ControlModifier, Qt::ShiftModifier}) {
        Hold(held);
        EXPECT_EQ(hotKey->ProcessKey(zel::VK_F1 + 6), 0);
    }
    Hold(Qt::NoModifier);
    EXPECT_EQ(hotKey->ProcessKey(zel::VK_F1 + 6), 1);
}

TEST_F(HotKeyFixture, SavedFileReadsBackEqualAndKeepsUnresolvedScreens) {
    {
        auto hotKey = OpenHotKeys(&kHotKeys);
        EXPECT_EQ(hotKey->GetHotKeyMap()->size(), 3u);
    } // destroyed: saved to the file it read
    auto hotKey = OpenHotKeys(nullptr);
    auto* map = hotKey->GetHotKeyMap();
    ASSERT_EQ(map->size(), 3u);
    const ZelHotKey* ctrl = map->at("Ctrl+F1");
    EXPECT_EQ(ctrl->m_nKeyCode, 112);
    EXPECT_EQ(ctrl->m_nMod, 1);
    EXPECT_EQ(ctrl->m_strTRCode, "1101");
    const ZelHotKey* shift = map->at("F2");
    EXPECT_EQ(shift->m_nMod, 2);
    EXPECT_EQ(shift->m_strTRCode, "1103");
    const ZelHotKey* unresolved = map->at("<F4&'");
    EXPECT_EQ(unresolved->m_strTRCode, "9999");
    EXPECT_EQ(unresolved->m_pMenu, nullptr);
    EXPECT_NE(UserFile("ZelHotKey.xml")
                  .find("\t<NODE TRCODE='1101' KEYCODE='112' MOD='C'>\r\nCtrl+F1\t</NODE>\r\n"),
              std::string::npos);
}

TEST_F(HotKeyFixture, MissingOrBrokenFileBecomesAnEmptyOneAndTheBrokenIsKept) {
    {
        auto hotKey = OpenHotKeys(nullptr);
        EXPECT_TRUE(hotKey->GetHotKeyMap()->empty());
        EXPECT_NE(UserFile("ZelHotKey.xml").find("<HOTKEY>"), std::string::npos);
    }
    const std::string broken = "<HOTKEY><NODE TRCODE='1101'>F1";
    auto hotKey = OpenHotKeys(&broken);
    EXPECT_TRUE(hotKey->GetHotKeyMap()->empty());
    EXPECT_EQ(UserFile("ZelHotKey.xml.bad"), broken);
    EXPECT_NE(UserFile("ZelHotKey.xml").find("</HOTKEY>"), std::string::npos);
}

} // namespace
