// A form's script imports the analysis modules from an installed tree, and sees the series the
// chart lends.

#include "../ZelScript/ScriptFixture.h"
#include "ZelAnal/ZelAnalExports.h"

class AnalScriptTest : public ScriptTest {
public:
    static void SetUpTestSuite() {
        ScriptTest::SetUpTestSuite();
        std::filesystem::create_symlink(std::string(ZEL_BINARY_DIR) + "/Bin/_dummy.so",
                                        Root() / "Bin" / "_dummy.so");
    }
};

TEST_F(AnalScriptTest, FormScriptImportsZelAnalAndDummy) {
    double close[] = {11.0, 10.0, 12.0};
    Screen screen = OpenScript("import ZelAnal\n"
                               "import _dummy\n"
                               "def OnLoad():\n"
                               "    global up, dummy\n"
                               "    up = (ZelAnal.c - ZelAnal.c[1]).data\n"
                               "    dummy = sorted(n for n in dir(_dummy) if not n.startswith('__'))\n",
                               "S001", "", "<EVENT NAME=\"ONLOAD\">OnLoad</EVENT>");
    ASSERT_TRUE(ZelAnalLendSeries("c", close, 3));
    screen.form->RunOnLoad();
    EXPECT_EQ(Global(screen.script, "up"), "[1.0, -2.0]");
    EXPECT_EQ(Global(screen.script, "dummy"), "[]");
    ASSERT_TRUE(ZelAnalLendSeries("c", nullptr, 0));
}
