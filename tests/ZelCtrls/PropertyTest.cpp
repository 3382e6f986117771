#include "ControlDoubles.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(ControlProperty, BaseAndDerivedPropertiesRegisterInOrder) {
    CTestCtrl control;
    std::vector<std::string> names;
    const CPropertyMap& map = control.GetPropertyMap(names);
    const std::vector<std::string> expected = {
        "NAME",   "SHOW", "ENABLE",  "TABSTOP", "TABORDER", "LAYER", "RECT",  "LEFT",    "TOP",       "WIDTH",
        "HEIGHT", "FONT", "HANCHOR", "VANCHOR", "DISDRAW",  "TEXT",  "RATIO", "BGCOLOR", "ITEM.FILE", "LOAD"};
    ASSERT_EQ(names, expected);
    const int types[] = {PT_STRING, PT_BOOL, PT_BOOL, PT_BOOL, PT_INT,    PT_INT,    PT_RECT, PT_INT,
                         PT_INT,    PT_INT,  PT_INT,  PT_FONT, PT_CHOICE, PT_CHOICE, PT_BOOL};
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(map.at(names[i])->GetOrder(), i) << names[i];
        EXPECT_EQ(map.at(names[i])->GetType(), types[i]) << names[i];
    }
    EXPECT_EQ(map.at("HANCHOR")->GetOption(), "None\nMove\nResize\nFResize");
    EXPECT_EQ(map.at("RECT")->GetAfterSetAction(), AS_REPOSWINDOW);
    EXPECT_EQ(map.at("FONT")->GetAfterSetAction(), AS_REDRAW);
    EXPECT_EQ(map.at("TEXT")->GetOrder(), 15);
    EXPECT_EQ(map.at("LOAD")->GetOption(), "Load(sFile)");
    EXPECT_EQ(control.GetControlClass(), "ZelTestCtrl");
}

TEST(ControlProperty, NamesAreUpperCasedAndBracketsIgnoredForTheLookup) {
    CTestCtrl control;
    for (const char* name : {"left", "Left", "LEFT"}) {
        ASSERT_TRUE(control.SetPropA(name, "7")) << name;
        EXPECT_EQ(control.getLeft("LEFT"), 7);
        std::string value;
        EXPECT_TRUE(control.GetPropA(name, value));
        EXPECT_EQ(value, "7");
    }
    ASSERT_TRUE(control.SetPropA("item[5].file", "a.bmp"));
    EXPECT_EQ(control.setterNames.back(), "ITEM[5].FILE");
    EXPECT_EQ(control.m_file, "a.bmp");
    std::string value;
    ASSERT_TRUE(control.GetPropA("Item[2].File", value));
    EXPECT_EQ(value, "got ITEM[2].FILE");

    // Upper-casing leaves the bytes of Big5 characters alone (0x61 here is a trail byte).
    ASSERT_TRUE(control.SetPropA("item[\xA5\x61\xA4\xA4].file", "c.bmp"));
    EXPECT_EQ(control.setterNames.back(), "ITEM[\xA5\x61\xA4\xA4].FILE");

    // An opening bracket without a closing one is looked up as it is.
    EXPECT_FALSE(control.SetPropA("ITEM[5.FILE", "b.bmp"));
    EXPECT_EQ(control.m_file, "c.bmp");
    value = "untouched";
    EXPECT_FALSE(control.GetPropA("NOSUCH", value));
    EXPECT_EQ(value, "untouched");
}

TEST(ControlProperty, TextConvertsByValueType) {
    CTestCtrl control;
    struct Case {
        const char* name;
        const char* written;
        const char* read;
    };
    const Case cases[] = {
        {"WIDTH", "12.9", "12"}, // atol
        {"WIDTH", "abc", "0"},   // no digits
        {"TABORDER", "-3", "-3"},
        {"TABORDER", "99999999999", "2147483647"}, // clamped, not wrapped
        {"RATIO", "1e2", "100.000000"},            // atof, "%f"
        {"RATIO", "-0.5x", "-0.500000"},
        {"HANCHOR", "2", "2"}, // the index of "Resize"
        {"RECT", "10,20,110,220", "10,20,110,220"},
        {"BGCOLOR", "5,0,0,0", "5,0,0,0"},
        {"BGCOLOR", "0,255,0,16", "0,255,0,16"},
        {"FONT", "PMingLiU,0,-15,400,1,0,0", "PMingLiU,0,-15,400,1,0,0"},
        {"TEXT", "\xA4\xA4\xA4\xE5 & <b>", "\xA4\xA4\xA4\xE5 & <b>"}, // Big5 text as it is
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(control.SetPropA(c.name, c.written)) << c.name;
        std::string value;
        ASSERT_TRUE(control.GetPropA(c.name, value)) << c.name;
        EXPECT_EQ(value, c.read) << c.name << " <- " << c.written;
    }
    EXPECT_EQ(control.getHAnchor("HANCHOR"), 2);
    EXPECT_EQ(control.getRect("RECT"), (CRect{10, 20, 110, 220}));
}

TEST(ControlProperty, MethodsRunOnlyThroughExecProp) {
    CTestCtrl control;
    const CAttrCheck& flags = *control.GetAttrFlag();
    const int loadOrder = 19;
    EXPECT_FALSE(flags.HasAttr(loadOrder));
    // Refused as text, yet marked written.
    EXPECT_FALSE(control.SetPropA("load", "x.txt"));
    EXPECT_TRUE(flags.HasAttr(loadOrder));
    EXPECT_TRUE(control.loads.empty());
    std::string value = "untouched";
    EXPECT_FALSE(control.GetPropA("LOAD", value));
    EXPECT_EQ(value, "untouched");

    ASSERT_TRUE(control.ExecProp("Load[1]", "a,b"));
    ASSERT_EQ(control.loads.size(), 1u);
    EXPECT_EQ(control.loads[0], (std::pair<std::string, std::string>{"LOAD[1]", "a,b"}));
    // Not a method: nothing is called.
    EXPECT_FALSE(control.ExecProp("TEXT", "abc"));
    EXPECT_TRUE(control.setterNames.empty());
    EXPECT_FALSE(control.ExecProp("NOSUCH", ""));
}

TEST(ControlProperty, RegisteringANameTwiceReplacesItsRecord) {
    struct CTwice : CTestCtrl {
        CTwice() {
            AddProperty(m_mapProperty, PT_INT, "TEXT", &CZelControl::getTabOrder, &CZelControl::setTabOrder);
        }
    } control;
    std::vector<std::string> names;
    const CPropertyMap& map = control.GetPropertyMap(names);
    EXPECT_EQ(std::count(names.begin(), names.end(), "TEXT"), 2);
    EXPECT_EQ(map.at("TEXT")->GetType(), PT_INT);
    ASSERT_TRUE(control.SetPropA("TEXT", "42"));
    EXPECT_EQ(control.getTabOrder("TABORDER"), 42);
    EXPECT_EQ(control.getText("TEXT"), "");
}

TEST(ControlProperty, IndexesInNamesAreCapped) {
    struct Case {
        const char* name;
        int limit;
        bool ok;
        int index;
    };
    const Case cases[] = {
        {"ITEM[3].FILE", 100, true, 3},
        {"COL[0]", 100, true, 0},
        {"COL[99]", 100, true, 99},
        {"COL[100]", 100, false, -1},
        {"COL[-1]", 100, false, -1},
        {"COL[2147483648]", CZelControl::kMaxPropIndex, false, -1},
        {"COL[]", 100, false, -1},
        {"COL[1x]", 100, false, -1},
        {"COL", 100, false, -1},
        {"COL[5", 100, false, -1},
        {"COL[9999]", CZelControl::kMaxPropIndex, true, 9999},
    };
    for (const Case& c : cases) {
        int index = -1;
        EXPECT_EQ(CZelControl::GetPropIndex(c.name, index, c.limit), c.ok) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
}

} // namespace
