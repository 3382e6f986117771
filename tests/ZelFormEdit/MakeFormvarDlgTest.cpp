// The extra form variables of an editor form, added, changed and deleted through their dialog:
// every command changes the form at once.
#include "DesignDialogFixture.h"

#include "IZelFormVar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Runs the MakeFormVar dialog on a form and works its widgets from a callback while the dialog is
// open. The callback finds the widgets by the ids below, presses buttons or keys, and copies what
// it sees into locals of the test. Once RunDialog returns, those locals are compared, along with
// the form's EXFORMVAR group and the prompts raised on the way. The dialog's list and the form's
// group are checked separately, because a command has to change both.
constexpr int kList = 6327;
constexpr int kName = 6279;
constexpr int kType = 6281;
constexpr int kLength = 6283;
constexpr int kAdd = 6285;
constexpr int kDelete = 6287;
constexpr int kChange = 6289;

// Adds to the dialog fixture a handle on this dialog's widgets and a readable dump of the form's
// variables.
class MakeFormvarDlgTest : public DesignDialogTest {
protected:
    // The dialog's fields and buttons while it runs.
    struct Fields {
        // Binds references to widgets the window owns, so a Fields must be made inside the
        // callback and not kept after it.
        explicit Fields(QWidget& window)
            : list(DialogControl<QTreeWidget>(window, kList)), name(DialogControl<QLineEdit>(window, kName)),
              type(DialogControl<QComboBox>(window, kType)), length(DialogControl<QLineEdit>(window, kLength)),
              add(DialogControl<QPushButton>(window, kAdd)), remove(DialogControl<QPushButton>(window, kDelete)),
              change(DialogControl<QPushButton>(window, kChange)) {}
        // Fills the fields as the user does (the type chosen from the list) and presses Add.
        void Add(const QString& text, int typeIndex, const QString& len) {
            name.setText(text);
            // The list index is one less than the type the form stores: index 0 is LONG, stored as
            // 1, index 2 is DOUBLE, stored as 3, and index 3 is STRING, stored as 4.
            type.setCurrentIndex(typeIndex);
            // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so
            // it is emitted by hand.
            Q_EMIT type.activated(typeIndex);
            // Set after the type, because choosing a type may write a length of its own over the
            // one given here.
            length.setText(len);
            add.click();
        }
        // Each row as "name type length".
        std::vector<std::string> Rows() const {
            std::vector<std::string> rows;
            for (int row = 0; row < list.topLevelItemCount(); ++row) {
                const QTreeWidgetItem* item = list.topLevelItem(row);
                rows.push_back((item->text(0) + " " + item->text(1) + " " + item->text(2)).toStdString());
            }
            return rows;
        }
        // The index of the first selected row, or -1 when none is selected.
        int Selected() const {
            const QList<QTreeWidgetItem*> selected = list.selectedItems();
            return selected.isEmpty() ? -1 : list.indexOfTopLevelItem(selected.front());
        }
        // Makes the row both current and selected. The row must exist, since topLevelItem returns
        // null for an index out of range.
        void Select(int row) {
            list.setCurrentItem(list.topLevelItem(row));
            list.topLevelItem(row)->setSelected(true);
        }
        QTreeWidget& list;
        QLineEdit& name;
        QComboBox& type;
        QLineEdit& length;
        QPushButton& add;
        QPushButton& remove;
        QPushButton& change;
    };
    // Name to "full name type length" of the form's extra variables.
    static std::vector<std::string> Variables(IZelForm& form) {
        std::vector<std::string> variables;
        // A form without the group gives an empty result, the same as one whose group is empty.
        if (CFormVarGroup* group = form.GetFormvars().Find("EXFORMVAR"))
            for (const auto& [name, item] : *group)
                variables.push_back(name + "=" + (item->m_pFormVar ? item->m_pFormVar->GetFullName() : "?") + " " +
                                    std::to_string(item->m_nType) + " " + std::to_string(item->m_nLen));
        return variables;
    }
    static void Close(QWidget& window, int id) { DialogControl<QPushButton>(window, id).click(); }
};

TEST_F(MakeFormvarDlgTest, AddTakesANewNameWithItsTypeAndLengthAndRefusesWhatMakesNoVariable) {
    CZelFormEdit& form = MakeForm();
    std::string title;
    std::vector<std::string> rows;
    std::vector<std::string> lengths;
    int messagesAfterBadLengths = -1;
    const Run run = RunDialog("MakeFormVar", &form, [&](QWidget& window) {
        title = window.windowTitle().toStdString();
        Fields fields(window);
        // Read before anything is touched, so this is the dialog's starting state: length 4 and
        // type LONG.
        lengths.push_back(fields.length.text().toStdString() + "/" + fields.type.currentText().toStdString());
        fields.Add("PRICE", 2, "8");
        lengths.push_back(fields.length.text().toStdString()); // "DOUBLE" put 8
        fields.Add("PRICE", 0, "4");                           // taken
        for (const char* bad : {"0", "", "x", "-3"})
            fields.Add("QTY", 0, bad);
        // Still 1, from the duplicate PRICE alone, so the four bad lengths are refused without a
        // message.
        messagesAfterBadLengths = static_cast<int>(m_prompts.prompts.size());
        // Refused silently as well: the full prompt list checked after the run still holds one
        // text.
        fields.Add("", 0, "4"); // no name
        // A type chosen, then a length typed: the typed length counts.
        fields.name.setText("NOTE");
        fields.type.setCurrentIndex(3);
        Q_EMIT fields.type.activated(3);
        fields.length.setText("40");
        fields.add.click();
        rows = fields.Rows();
        Close(window, kCancel);
    });
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(title, "Create Extra FormVar Dialog");
    EXPECT_EQ(lengths, (std::vector<std::string>{"4/LONG", "8"}));
    EXPECT_EQ(rows, (std::vector<std::string>{"PRICE DOUBLE 8", "NOTE STRING 40"}));
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"Identical FormVar exist!!"}));
    EXPECT_EQ(messagesAfterBadLengths, 1);
    // Cancel undoes nothing: the form has both, and writes them.
    EXPECT_EQ(Variables(form),
              (std::vector<std::string>{"NOTE=EXFORMVAR.NOTE 4 40", "PRICE=EXFORMVAR.PRICE 3 8"}));
    // The variable is written with its bare name and the stored type number, without the group
    // prefix that its full name carries.
    const std::string written = Written(form);
    EXPECT_NE(written.find("<FORMVAR TYPE='3' LEN='8'>PRICE</FORMVAR>"), std::string::npos) << written;
}

TEST_F(MakeFormvarDlgTest, EnterAddsWithoutClosingAndTheDeleteKeyDeletesOnlyInTheList) {
    CZelFormEdit& form = MakeForm();
    bool openAfterEnter = false;
    QString selectedName;
    QString nameAfterDelete;
    const Run run = RunDialog("MakeFormVar", &form, [&](QWidget& window) {
        Fields fields(window);
        fields.name.setFocus();
        QTest::keyClicks(&fields.name, "A1");
        // Return here and the keypad's Enter below must both add. Type and length are left as the
        // dialog opened, hence LONG and 4.
        QTest::keyClick(&fields.name, Qt::Key_Return);
        openAfterEnter = window.isVisible();
        selectedName = fields.name.selectedText(); // ready for the next name
        // Typing replaces the selected A1. Without that selection the second name would come out
        // as A1B2.
        QTest::keyClicks(&fields.name, "B2");
        QTest::keyClick(&fields.name, Qt::Key_Enter);
        // In the name field Delete edits the text.
        fields.name.setText("XY");
        // setText leaves the cursor at the end, where Delete has nothing to remove; from position
        // 0 it takes the X and leaves Y.
        fields.name.setCursorPosition(0);
        QTest::keyClick(&fields.name, Qt::Key_Delete);
        nameAfterDelete = fields.name.text();
        // Two rows show that both keys added a variable and that Delete in the name field removed
        // none.
        EXPECT_EQ(fields.list.topLevelItemCount(), 2);
        // In the list it deletes the selected variable.
        fields.list.setFocus();
        fields.Select(0);
        QTest::keyClick(&fields.list, Qt::Key_Delete);
        EXPECT_EQ(fields.Rows(), (std::vector<std::string>{"B2 LONG 4"}));
        Close(window, kOK);
    });
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(selectedName, "A1");
    EXPECT_EQ(nameAfterDelete, "Y");
    EXPECT_EQ(run.result, kOK);
    EXPECT_EQ(Variables(form), (std::vector<std::string>{"B2=EXFORMVAR.B2 1 4"}));
}

TEST_F(MakeFormvarDlgTest, ChangeKeepsTheRowAndRefusesAnotherVariablesName) {
    CZelFormEdit& form = MakeForm();
    std::vector<std::vector<std::string>> steps;
    RunDialog("MakeFormVar", &form, [&](QWidget& window) {
        Fields fields(window);
        fields.Add("A", 0, "4");
        fields.Add("B", 0, "4");
        fields.Add("C", 0, "4");
        // Selecting the row also loads its name into the field, so the first change below keeps
        // the name B although C was added last.
        fields.Select(1);
        // Only the type and length.
        fields.type.setCurrentIndex(3);
        fields.length.setText("12");
        fields.change.click();
        steps.push_back(fields.Rows());
        // Onto another variable's name: refused.
        fields.name.setText("C");
        // The refused change leaves row 1 as it was and still selected, so the next change applies
        // to it again.
        fields.change.click();
        steps.push_back(fields.Rows());
        // A free name: renamed in place.
        fields.name.setText("BB");
        fields.change.click();
        steps.push_back(fields.Rows());
        Close(window, kOK);
    });
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], (std::vector<std::string>{"A LONG 4", "B STRING 12", "C LONG 4"}));
    EXPECT_EQ(steps[1], steps[0]);
    EXPECT_EQ(steps[2], (std::vector<std::string>{"A LONG 4", "BB STRING 12", "C LONG 4"}));
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"Identical FormVar exist!!"}));
    EXPECT_EQ(Variables(form), (std::vector<std::string>{"A=EXFORMVAR.A 1 4", "BB=EXFORMVAR.BB 4 12",
                                                         "C=EXFORMVAR.C 1 4"}));
    // After a rename the old full name no longer finds a variable; only the new one does.
    EXPECT_EQ(form.GetFormVar("EXFORMVAR.B"), nullptr);
    EXPECT_NE(form.GetFormVar("EXFORMVAR.BB"), nullptr);
}

TEST_F(MakeFormvarDlgTest, DeleteSelectsTheRowThatTakesItsPlaceOrTheNewLastOne) {
    CZelFormEdit& form = MakeForm();
    std::vector<std::string> afterMiddle;
    std::vector<std::string> afterLast;
    int selectedAtEnd = 0;
    RunDialog("MakeFormVar", &form, [&](QWidget& window) {
        Fields fields(window);
        for (const char* name : {"A", "B", "C"})
            fields.Add(name, 0, "4");
        // Row 1 of A, B, C is B. Once it is deleted, C moves up to row 1, is selected and fills
        // the name field.
        fields.Select(1);
        fields.remove.click();
        afterMiddle = {std::to_string(fields.Selected()), fields.name.text().toStdString()};
        // Row 1 is now C, the last row, so after its deletion the selection falls back to row 0,
        // which is A.
        fields.Select(1);
        fields.remove.click();
        afterLast = {std::to_string(fields.Selected()), fields.name.text().toStdString()};
        // Deletes A through the selection the dialog itself made, and the empty list then has
        // nothing selected.
        fields.remove.click();
        selectedAtEnd = fields.Selected();
        Close(window, kOK);
    });
    EXPECT_EQ(afterMiddle, (std::vector<std::string>{"1", "C"}));
    EXPECT_EQ(afterLast, (std::vector<std::string>{"0", "A"}));
    EXPECT_EQ(selectedAtEnd, -1);
    EXPECT_TRUE(Variables(form).empty());
}

TEST_F(MakeFormvarDlgTest, TheFormsVariablesAreListedAndWithoutAFormNothingChanges) {
    CZelFormEdit& form = MakeForm();
    std::string text = "<FORM><EXFORMVAR><FORMVAR TYPE='4' LEN='16'>ACCOUNT</FORMVAR>"
                       "<FORMVAR TYPE='1' LEN='4'>COUNT</FORMVAR></EXFORMVAR></FORM>";
    // Variables loaded from the form's text appear in the dialog in the order of the text, with
    // type 4 shown as STRING and 1 as LONG.
    form.Load(text);
    std::vector<std::string> rows;
    RunDialog("MakeFormVar", &form, [&](QWidget& window) {
        rows = Fields(window).Rows();
        Close(window, kOK);
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"ACCOUNT STRING 16", "COUNT LONG 4"}));

    // Starts with a filler entry, so an empty list at the end proves that the callback ran and
    // read no rows.
    std::vector<std::string> none{"?"};
    RunDialog("MakeFormVar", nullptr, [&](QWidget& window) {
        Fields fields(window);
        // A valid name, type and length still add no row when the dialog has no form.
        fields.Add("A", 0, "4");
        none = fields.Rows();
        Close(window, kOK);
    });
    EXPECT_TRUE(none.empty());
}

} // namespace
