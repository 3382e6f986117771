// What an item's text says: the declaration parser, the node labels, the stored lengths; and the
// record dialog.
#include "ReqMakerFixture.h"

namespace {

struct ParseCase {
    const char* text;
    ZelItem before; // what the item holds when the parser gets it
    ZelItem after;
};

TEST(ParseItem, ReadsCLikeDeclarations) {
    const ZelItem typed = Item(4, 7, "", "");
    const std::vector<ParseCase> cases{
        {"char code[6]", typed, Item(4, 6, "code")},
        {"const char flag[1] = A", typed, Item(14, 1, "flag", "A")},
        {"long price", typed, Item(1, 4, "price")},
        // An int is packed as a long, never as a Long of length 0.
        {"int qty", typed, Item(1, 4, "qty")},
        {"double rate", typed, Item(3, 8, "rate")},
        {"skip 3", typed, Item(1000, 3, "skip")},
        {"LONG Price", typed, Item(1, 4, "Price")},
        {"char name[20],", typed, Item(4, 20, "name")},
        // Without a type keyword the type is -1 (9 for a constant): the caller keeps its own.
        {"qty", typed, Item(-1, 0, "qty")},
        {"const x", typed, Item(9, 0, "x")},
        {"const long max = 100", typed, Item(11, 4, "max", "100")},
        // "=" with nothing after it gives no value.
        {"const char c[2] =", typed, Item(14, 2, "c")},
    };
    for (const ParseCase& c : cases) {
        ZelItem item = c.before;
        item.m_strName = c.text;
        CZelReqMakerDlg::ParseItem(item);
        EXPECT_EQ(item.m_nType, c.after.m_nType) << c.text;
        EXPECT_EQ(item.m_nLen, c.after.m_nLen) << c.text;
        EXPECT_EQ(item.m_strName, c.after.m_strName) << c.text;
        EXPECT_EQ(item.m_strValue, c.after.m_strValue) << c.text;
    }
    // Nothing to read: the item stays as it was.
    for (const char* blank : {"", " \t[ ]"}) {
        ZelItem item = Item(4, 7, blank, "v");
        CZelReqMakerDlg::ParseItem(item);
        EXPECT_EQ(item.m_nType, 4);
        EXPECT_EQ(item.m_nLen, 7);
        EXPECT_EQ(item.m_strValue, "v");
    }
}

TEST(GetItemTypeString, LabelsEveryTypeOfTheTableAndNoOther) {
    const std::vector<std::pair<ZelItem, std::string>> cases{
        {Item(1, 4, "qty"), "qty  L(4)"},
        {Item(2, 4, "n"), "n  UL(4)"},
        {Item(3, 8, "rate"), "rate  D(8)"},
        {Item(4, 6, "code"), "code  S(6)"},
        {Item(5, 9, "text"), "text  VS"},
        {Item(8, 0, "msg"), "msg  VZS"},
        {Item(6, 4, "day"), "day  DT(4)"},
        {Item(7, 4, "at"), "at  TM(4)"},
        {Item(11, 4, "one", "1"), "one  C-L(4)"},
        {Item(12, 4, "u", "2"), "u  C-UL(4)"},
        {Item(13, 8, "d", "0.5"), "d  C-D(8)"},
        {Item(14, 1, "flag", "A"), "flag  C-S(1)"},
        // A constant without a name shows its value.
        {Item(14, 1, "", "A"), "A  C-S(1)"},
        {Item(1000, 3, "skip"), "SKIP  (3)"},
        {Item(1000, 2, ""), "SKIP  (2)"},
        {Item(9, 0, "x"), ""},
        {Item(10, 0, "x"), ""},
        {Item(0, 0, "x"), ""},
        {Item(15, 4, "x"), ""},
    };
    for (const auto& [item, label] : cases) EXPECT_EQ(CZelReqMakerDlg::GetItemTypeString(item), label) << item.m_nType;
}

TEST(ItemLength, FollowsTheTypeOrTheLenField) {
    for (int type : {1, 2, 6, 7, 11, 12}) EXPECT_EQ(CZelReqMakerDlg::ItemLength(type, "9"), 4) << type;
    for (int type : {3, 13}) EXPECT_EQ(CZelReqMakerDlg::ItemLength(type, "9"), 8) << type;
    for (int type : {4, 5, 8, 14, 1000}) EXPECT_EQ(CZelReqMakerDlg::ItemLength(type, "9"), 9) << type;
    EXPECT_EQ(CZelReqMakerDlg::ItemLength(4, ""), 0);
    EXPECT_EQ(CZelReqMakerDlg::ItemLength(4, "abc"), 0);
}

// The record dialog run modally, the action done while it is up.
int RunRecordDialog(ZelRecord& record, const std::function<void(CRecInfoDlg&)>& action) {
    EnsureWidgetApp();
    CRecInfoDlg dialog;
    dialog.SetRecord(&record);
    QTimer::singleShot(0, &dialog, [&] { action(dialog); });
    return dialog.DoModal();
}

template <class Control> Control* RecCtrl(CRecInfoDlg& dialog, int id) {
    return dialog.findChild<Control*>(QString::number(id));
}

TEST(RecInfoDlg, AFreshRecordOpensSequentialWithBothFieldsOff) {
    ZelRecord record;
    const int result = RunRecordDialog(record, [](CRecInfoDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Record Info");
        EXPECT_TRUE(RecCtrl<QAbstractButton>(dialog, CRecInfoDlg::IDC_SEQUENTIAL)->isChecked());
        EXPECT_EQ(RecCtrl<QAbstractButton>(dialog, CRecInfoDlg::IDC_SEQUENTIAL)->text(), "Sequential ");
        auto* combo = RecCtrl<QComboBox>(dialog, CRecInfoDlg::IDC_LENTYPE);
        EXPECT_FALSE(combo->isEnabled());
        EXPECT_EQ(combo->currentIndex(), -1);
        EXPECT_EQ(combo->count(), 9);
        EXPECT_FALSE(RecCtrl<QLineEdit>(dialog, CRecInfoDlg::IDC_LEN)->isEnabled());
        RecCtrl<QPushButton>(dialog, CRecInfoDlg::kOK)->click();
    });
    EXPECT_EQ(result, CRecInfoDlg::kOK);
    EXPECT_EQ(record.m_nType, 0);
    EXPECT_EQ(record.m_nLenType, -1);
    EXPECT_EQ(record.m_strLen, "");
}

TEST(RecInfoDlg, ArrayTakesTheChosenLengthTypeOrNone) {
    ZelRecord record;
    RunRecordDialog(record, [](CRecInfoDlg& dialog) {
        RecCtrl<QAbstractButton>(dialog, CRecInfoDlg::IDC_ARRAY)->click();
        EXPECT_TRUE(RecCtrl<QComboBox>(dialog, CRecInfoDlg::IDC_LENTYPE)->isEnabled());
        EXPECT_TRUE(RecCtrl<QLineEdit>(dialog, CRecInfoDlg::IDC_LEN)->isEnabled());
        RecCtrl<QLineEdit>(dialog, CRecInfoDlg::IDC_LEN)->setText("CNT");
        RecCtrl<QPushButton>(dialog, CRecInfoDlg::kOK)->click();
    });
    EXPECT_EQ(record.m_nType, 1);
    EXPECT_EQ(record.m_nLenType, -1);
    EXPECT_EQ(record.m_strLen, "CNT");

    RunRecordDialog(record, [](CRecInfoDlg& dialog) {
        auto* combo = RecCtrl<QComboBox>(dialog, CRecInfoDlg::IDC_LENTYPE);
        EXPECT_EQ(combo->currentIndex(), -1);
        combo->setCurrentIndex(combo->findText("Var ZeroStr"));
        RecCtrl<QPushButton>(dialog, CRecInfoDlg::kOK)->click();
    });
    EXPECT_EQ(record.m_nLenType, 11);

    // Back to single: the length type and the text stay in the record.
    RunRecordDialog(record, [](CRecInfoDlg& dialog) {
        EXPECT_EQ(RecCtrl<QComboBox>(dialog, CRecInfoDlg::IDC_LENTYPE)->currentText(), "Var ZeroStr");
        RecCtrl<QAbstractButton>(dialog, CRecInfoDlg::IDC_SEQUENTIAL)->click();
        EXPECT_FALSE(RecCtrl<QComboBox>(dialog, CRecInfoDlg::IDC_LENTYPE)->isEnabled());
        SaveGalleryWidget("ReqMaker_RecordInfo", dialog);
        RecCtrl<QPushButton>(dialog, CRecInfoDlg::kOK)->click();
    });
    EXPECT_EQ(record.m_nType, 0);
    EXPECT_EQ(record.m_nLenType, 11);
    EXPECT_EQ(record.m_strLen, "CNT");
}

TEST(RecInfoDlg, CancelLeavesTheRecordAsItWas) {
    ZelRecord record{1, 1000, "5", {}};
    const int result = RunRecordDialog(record, [](CRecInfoDlg& dialog) {
        EXPECT_EQ(RecCtrl<QComboBox>(dialog, CRecInfoDlg::IDC_LENTYPE)->currentText(), "Fixed Long");
        EXPECT_EQ(RecCtrl<QLineEdit>(dialog, CRecInfoDlg::IDC_LEN)->text(), "5");
        RecCtrl<QAbstractButton>(dialog, CRecInfoDlg::IDC_SEQUENTIAL)->click();
        RecCtrl<QLineEdit>(dialog, CRecInfoDlg::IDC_LEN)->setText("9");
        RecCtrl<QPushButton>(dialog, CRecInfoDlg::kCancel)->click();
    });
    EXPECT_EQ(result, CRecInfoDlg::kCancel);
    EXPECT_EQ(record.m_nType, 1);
    EXPECT_EQ(record.m_nLenType, 1000);
    EXPECT_EQ(record.m_strLen, "5");
}

} // namespace
