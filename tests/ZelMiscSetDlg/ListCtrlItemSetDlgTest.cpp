// The list control's column dialog, made by the designer's frame and run on a list control of an
// editor form the way the property list's "ITEMS" button runs it.
#include "DesignFormFixture.h"

#include <QComboBox>
#include <QPointer>

#include <map>

namespace {

constexpr int kColumn = 6119;
constexpr int kWidth = 6121;
constexpr int kHead = 6123;
constexpr int kFormVar = 6127;
constexpr int kFormat = 6131;
constexpr int kBorder = 6139;
constexpr int kPickFormVar = 6144;
constexpr int kPickFormat = 6151;
constexpr int kBackColor = 6156;

const char* const kSubNames[] = {"HEAD",      "WIDTH",     "FORMVAR",    "FORMVAR2", "FORMAT", "ALIGN",
                                 "FORECOLOR", "BACKCOLOR", "BACKCOLOR2", "BORDER",   "FORECOND"};

using Values = std::map<std::string, std::string>;

class ListCtrlItemSetDlgTest : public DesignFormTest {
protected:
    void SetUp() override {
        DesignFormTest::SetUp();
        m_form->CreateNewControl("ZelListCtrl", CRect{20, 20, 320, 220});
        m_list = m_form->GetControl("ZelListCtrl1");
        ASSERT_NE(m_list, nullptr);
    }
    // Three columns with values of their own, a custom and a palette colour among them.
    void ThreeColumns() {
        m_list->SetPropA("COLUMNS", "3");
        m_list->SetPropA("ITEM[0].HEAD", "Code");
        m_list->SetPropA("ITEM[0].FORECOLOR", "0,12,34,56");
        m_list->SetPropA("ITEM[1].WIDTH", "80");
        m_list->SetPropA("ITEM[1].BORDER", "11");
        m_list->SetPropA("ITEM[2].FORMAT", "FVAL(%.2f)");
        m_list->SetPropA("ITEM[2].BACKCOLOR", "5,0,0,0");
    }
    // Every column value of the control.
    Values Snapshot() {
        Values values;
        const int columns = std::atoi(Prop(m_list, "COLUMNS").c_str());
        for (int i = 0; i < columns; ++i)
            for (const char* sub : kSubNames) {
                const std::string name = "ITEM[" + std::to_string(i) + "]." + sub;
                values[name] = Prop(m_list, name);
            }
        return values;
    }
    // The dialog the property list opens for "ITEMS", run modal as it runs it.
    ModalRun Run(const std::function<void(QWidget&)>& act) {
        const std::string name = Prop(m_list, "ITEMS");
        IZelDialog* dialog = m_frame->CreateSetDialog(name);
        EXPECT_NE(dialog, nullptr) << name;
        if (!dialog) return {};
        dialog->SetValuePtr("", m_list);
        const ModalRun run = RunModal(*dialog, act);
        m_frame->DestroySetDialog(name, dialog);
        return run;
    }
    // Picks a column as the user does, with the keyboard on the drop-down.
    static void Choose(QWidget& window, int column) {
        QComboBox& combo = Control<QComboBox>(window, kColumn);
        combo.setFocus();
        while (combo.currentIndex() < column) QTest::keyClick(&combo, Qt::Key_Down);
        while (combo.currentIndex() > column) QTest::keyClick(&combo, Qt::Key_Up);
    }

    IZelControl* m_list = nullptr;
};

TEST_F(ListCtrlItemSetDlgTest, OpensWithTheColumnNumbersAndColumnZeroShown) {
    ThreeColumns();
    std::vector<std::string> columns;
    std::string head, width, title;
    const ModalRun run = Run([&](QWidget& window) {
        title = window.windowTitle().toStdString();
        QComboBox& combo = Control<QComboBox>(window, kColumn);
        for (int i = 0; i < combo.count(); ++i) columns.push_back(combo.itemText(i).toStdString());
        EXPECT_EQ(combo.currentIndex(), 0);
        head = Text(window, kHead);
        width = Text(window, kWidth);
        SaveGalleryWidget("ListCtrlItemSet", window);
    });
    EXPECT_EQ(title, "ListCtrl");
    EXPECT_EQ(columns, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(head, "Code");
    EXPECT_EQ(width, "100");
    EXPECT_EQ(run.result, 2);
}

TEST_F(ListCtrlItemSetDlgTest, OkWritesTheEditedWidthAndEveryOtherValueUnchanged) {
    ThreeColumns();
    const Values before = Snapshot();
    std::string border, format;
    const ModalRun run = Run([&](QWidget& window) {
        Choose(window, 1);
        border = Text(window, kBorder);
        Type(window, kWidth, "55");
        Choose(window, 2);
        format = Text(window, kFormat);
        Click(window, 1);
    });
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(border, "11");
    EXPECT_EQ(format, "FVAL(%.2f)");
    Values expected = before;
    expected["ITEM[1].WIDTH"] = "55";
    // Colours shown and not changed, custom and palette ones, come back as the same text.
    EXPECT_EQ(Snapshot(), expected);
}

TEST_F(ListCtrlItemSetDlgTest, PaletteColoursGoBackUnchangedWhenThePaletteIsNotLoaded) {
    CFormColor::Reset();
    ThreeColumns();
    const Values before = Snapshot();
    ASSERT_EQ(before.at("ITEM[2].BACKCOLOR"), "5,0,0,0");
    const ModalRun run = Run([&](QWidget& window) {
        Choose(window, 2);
        Type(window, kHead, "Last");
        Click(window, 1);
    });
    EXPECT_EQ(run.result, 1);
    Values expected = before;
    expected["ITEM[2].HEAD"] = "Last";
    EXPECT_EQ(Snapshot(), expected);
}

TEST_F(ListCtrlItemSetDlgTest, CancelAfterEditsOfSeveralColumnsSetsNothing) {
    ThreeColumns();
    const Values before = Snapshot();
    const ModalRun run = Run([&](QWidget& window) {
        Type(window, kHead, "first");
        Choose(window, 1);
        Type(window, kWidth, "9");
        Control<QComboBox>(window, kBackColor).setCurrentIndex(3);
        Choose(window, 2);
        Type(window, kFormat, "COMMA(T)");
        Click(window, 2);
    });
    EXPECT_EQ(run.result, 2);
    EXPECT_FALSE(run.stillOpen);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ListCtrlItemSetDlgTest, EnterAndEscapeKeepTheDialogOpenWithTheTypedValues) {
    ThreeColumns();
    std::string head, width;
    const ModalRun run = Run([&](QWidget& window) {
        Type(window, kHead, "Name");
        QTest::keyClick(&Control<QLineEdit>(window, kHead), Qt::Key_Return);
        Type(window, kWidth, "70");
        QTest::keyClick(&Control<QLineEdit>(window, kWidth), Qt::Key_Enter);
        QTest::keyClick(&Control<QComboBox>(window, kColumn), Qt::Key_Return);
        QTest::keyClick(&Control<QLineEdit>(window, kWidth), Qt::Key_Escape);
        EXPECT_TRUE(window.isVisible());
        // The column keeps what was typed across a switch away and back.
        Choose(window, 1);
        Choose(window, 0);
        head = Text(window, kHead);
        width = Text(window, kWidth);
        Click(window, 1);
    });
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(head, "Name");
    EXPECT_EQ(width, "70");
    EXPECT_EQ(Prop(m_list, "ITEM[0].HEAD"), "Name");
    EXPECT_EQ(Prop(m_list, "ITEM[0].WIDTH"), "70");
}

TEST_F(ListCtrlItemSetDlgTest, NoColumnsLeavesTheDropDownEmptyAndOkSetsNothing) {
    m_list->SetPropA("COLUMNS", "0");
    const std::string written = Written(*m_form);
    int count = -1;
    std::string head = "<unread>";
    const ModalRun run = Run([&](QWidget& window) {
        count = Control<QComboBox>(window, kColumn).count();
        head = Text(window, kHead);
        Type(window, kHead, "typed");
        Click(window, 1);
    });
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(head, "");
    EXPECT_EQ(Prop(m_list, "COLUMNS"), "0");
    EXPECT_EQ(Written(*m_form), written);
}

TEST_F(ListCtrlItemSetDlgTest, APickedVariableLandsInItsFieldAndTypedFieldsStay) {
    ThreeColumns();
    std::string formVar, head;
    const ModalRun run = Run([&](QWidget& window) {
        Type(window, kHead, "Price");
        PickInNextPicker("PRICE");
        Click(window, kPickFormVar);
        formVar = Text(window, kFormVar);
        head = Text(window, kHead);
        Click(window, 1);
    });
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(formVar, "131803.PRICE");
    EXPECT_EQ(head, "Price");
    EXPECT_EQ(Prop(m_list, "ITEM[0].FORMVAR"), "131803.PRICE");
    EXPECT_EQ(Prop(m_list, "ITEM[0].HEAD"), "Price");
}

TEST_F(ListCtrlItemSetDlgTest, TheFormatRoundTripsThroughTheFormatDialog) {
    ThreeColumns();
    std::string shownInFormatDialog, kept, emptied;
    Run([&](QWidget& window) {
        Choose(window, 2);
        // Confirmed unchanged, then emptied with "<<" and confirmed.
        OnNextModal([&](QWidget& format) {
            shownInFormatDialog = format.windowTitle().toStdString();
            QTest::mouseClick(format.findChild<QPushButton*>("1"), Qt::LeftButton);
        });
        Click(window, kPickFormat);
        kept = Text(window, kFormat);
        OnNextModal([](QWidget& format) {
            QTest::mouseClick(format.findChild<QPushButton*>("6111"), Qt::LeftButton);
            QTest::mouseClick(format.findChild<QPushButton*>("1"), Qt::LeftButton);
        });
        Click(window, kPickFormat);
        emptied = Text(window, kFormat);
        Click(window, 1);
    });
    EXPECT_EQ(shownInFormatDialog, "StrFormat");
    EXPECT_EQ(kept, "FVAL(%.2f)");
    EXPECT_EQ(emptied, "");
    EXPECT_EQ(Prop(m_list, "ITEM[2].FORMAT"), "");
}

TEST_F(ListCtrlItemSetDlgTest, AModelessDialogWritesOnOkAndFreesItself) {
    ThreeColumns();
    QWidget owner;
    IZelDialog* dialog = m_frame->CreateSetDialog("ListCtrlItemSet");
    ASSERT_NE(dialog, nullptr);
    dialog->SetValuePtr("", m_list);
    dialog->DoModalessDlg(&owner);
    QPointer<QWidget> window = dialog->AsCDialog();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    Type(*window, kHead, "Live");
    Click(*window, 1);
    EXPECT_EQ(Prop(m_list, "ITEM[0].HEAD"), "Live");
    // Gone once the event loop runs; the caller never hands it back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

} // namespace
