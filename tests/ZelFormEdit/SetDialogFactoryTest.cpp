// The designer dialogs library's factory, loaded as the designer's frame loads it.
#include "SetDialogLibrary.h"

#include "NullDialog.h"

#include <set>
#include <typeinfo>

namespace {

// Every name the factory knows, in its designed order.
const std::vector<std::string> kNames{
    "RTDataSetDlg",     "QuerySelect",    "FormatString",     "MakeFormVar",       "SelectFormVar",
    "ListCtrlItemSet",  "GridCellSetDlg", "SetReferColor",    "RequestGen",        "TreeCtrlItemSet",
    "ComboCtrlItemSet", "ChartSetDlg",    "AccountItemSet",   "FormTRListSet",     "GridCellWidthDlg",
    "TrOpenDlg",        "GridMinCellSetDlg", "RepositoryDlg", "FormInfoDlg",       "TabItemListSet",
    "TabCtrlListSet",   "ZelTabCtrlSet",  "RequestLog",       "SetLevel"};
// The names whose dialogs are built; each dialog adds its name here as it lands.
const std::set<std::string> kLiveNames{"RequestGen", "TrOpenDlg", "FormatString", "SelectFormVar",
                                       "FormTRListSet", "FormInfoDlg", "SetLevel", "RepositoryDlg",
                                       "QuerySelect", "MakeFormVar", "RequestLog", "RTDataSetDlg",
                                       "ListCtrlItemSet", "GridCellWidthDlg", "GridMinCellSetDlg",
                                       "GridCellSetDlg", "SetReferColor",
                                       "ChartSetDlg",
                                       "ComboCtrlItemSet", "AccountItemSet", "TreeCtrlItemSet", "TabItemListSet", "ZelTabCtrlSet", "TabCtrlListSet"};

// A dialog that does nothing but count its own end, so that a test can see whether destroy deleted
// the object it was given. It keeps a reference to the counter, which therefore has to outlive it.
class CCountedDialog : public CNullDialog {
public:
    explicit CCountedDialog(int& deleted) : m_deleted(deleted) {}
    ~CCountedDialog() override { ++m_deleted; }
    int SetValueString(const std::string&, const std::string&) override { return 0; }
    int GetValueString(const std::string&, std::string&) override { return 0; }
    void SetValuePtr(const std::string&, void*) override {}
    void* GetValuePtr(const std::string&) override { return nullptr; }
    int DoModalDlg() override { return 1; }
    void SetValueLong(const std::string&, long) override {}
    QWidget* AsCDialog() override { return nullptr; }

private:
    int& m_deleted;
};

TEST_F(SetDialogFactory, MakesTheBuiltNamesExactlyAndNothingElse) {
    // Goes through built and unbuilt names alike: create must answer an object for exactly those
    // in kLiveNames. A null result is handed to destroy as well, which ignores it.
    for (const std::string& name : kNames) {
        IZelDialog* dialog = create(name.c_str());
        EXPECT_EQ(dialog != nullptr, kLiveNames.count(name) == 1) << name;
        destroy(name.c_str(), dialog);
    }
    // Names match exactly: another case, a trailing blank or an empty name finds nothing.
    for (const char* name : {"selectformvar", "SELECTFORMVAR", "SelectFormVar ", "", "NoSuchDlg"})
        EXPECT_EQ(create(name), nullptr) << name;
    EXPECT_EQ(create(nullptr), nullptr);
}

TEST_F(SetDialogFactory, BothTabItemNamesGiveTheSameDialog) {
    IZelDialog* items = create("TabItemListSet");
    IZelDialog* control = create("ZelTabCtrlSet");
    IZelDialog* list = create("TabCtrlListSet");
    // Either both names are built or neither is. The checks on null below let the test pass for
    // names that give no dialog.
    ASSERT_EQ(items == nullptr, control == nullptr);
    if (items && control) {
        // On a dereferenced pointer typeid gives the class of the object itself, not IZelDialog.
        EXPECT_EQ(typeid(*items), typeid(*control));
    }
    if (items && list) {
        EXPECT_NE(typeid(*items), typeid(*list));
    }
    destroy("TabItemListSet", items);
    destroy("ZelTabCtrlSet", control);
    destroy("TabCtrlListSet", list);
}

TEST_F(SetDialogFactory, GivesBackOnlyUnderAKnownNameAndIgnoresNull) {
    int deleted = 0;
    destroy("SelectFormVar", nullptr);
    // Lives on the stack, so destroy must not delete it; under an unknown name it has to leave the
    // object alone.
    CCountedDialog onStack(deleted);
    destroy("NoSuchDlg", &onStack);
    destroy("selectformvar", &onStack);
    EXPECT_EQ(deleted, 0);
    // Under a known name destroy deletes the object, so the caller gives up its ownership here.
    destroy("SelectFormVar", new CCountedDialog(deleted));
    // Read while onStack still exists; its own end raises the counter once more.
    EXPECT_EQ(deleted, 1);
}

} // namespace
