// Query selection on an editor form: definitions of the designer's frame taken into the form,
// several times over, found by typing, removed, and handed over only by OK.
#include "DesignDialogFixture.h"

#include "IZelFormVar.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the query selection dialog through its controls, on a frame that offers four definitions,
// and checks what the form holds afterwards. SetUp fills the frame's request list before a test
// makes its form, and the static helpers work on rows and buttons inside the callback that gets
// the window from RunDialog. What the dialog shows is copied into locals there and compared after
// the run, together with the form's own requests, which Keys turns into text. The frame's map and
// the form's map are separate, so a test can tell a definition from a copy of it.
constexpr int kQueryList = 6100;
constexpr int kSelected = 6101;
constexpr int kFind = 6246;
constexpr int kAdd = 6102;
constexpr int kDelete = 6103;
constexpr int kRealTime = 6104;

class QuerySelectDlgTest : public DesignDialogTest {
protected:
    // The codes mix upper and lower case: byte order gives AB12, X, Y, ab99, which is not
    // alphabetical order, and a search for "ab" that ignores case has two candidates.
    void SetUp() override {
        DesignDialogTest::SetUp();
        for (const char* code : {"X", "AB12", "ab99", "Y"})
            m_frame->GetRequestList()[code] = RequestDefinition(code);
    }
    // Gives key/sequence for each request, so that one comparison covers both the key and the
    // number stored in the request: a first copy reads X/0, the copy X_2 reads X_2/2. The order is
    // that of the form's map.
    std::vector<std::string> Keys(IZelForm& form) {
        std::vector<std::string> keys;
        for (const auto& [key, request] : form.GetRequests())
            keys.push_back(key + "/" + std::to_string(request->m_nSequence));
        return keys;
    }
    // Selects exactly that row of the definitions and presses the button.
    static void AddCode(QWidget& window, const std::string& code) {
        auto& list = DialogControl<QTreeWidget>(window, kQueryList);
        // Add takes what is selected, so a row left selected by an earlier call would be added a
        // second time.
        list.clearSelection();
        // A code that is not listed leaves nothing selected; the button is pressed all the same.
        if (QTreeWidgetItem* row = Row(list, code)) row->setSelected(true);
        DialogControl<QPushButton>(window, kAdd).click();
    }
    // Works on the current row, where AddCode works on the selection. If the code is not found,
    // the current row stays what it was and the button is pressed for that one.
    static void DeleteCode(QWidget& window, const std::string& code) {
        auto& list = DialogControl<QTreeWidget>(window, kSelected);
        if (QTreeWidgetItem* row = Row(list, code)) list.setCurrentItem(row);
        DialogControl<QPushButton>(window, kDelete).click();
    }
    static std::vector<std::string> SelectedCodes(const QTreeWidget& list) {
        std::vector<std::string> codes;
        for (const QTreeWidgetItem* item : list.selectedItems())
            codes.push_back(item->text(0).toStdString());
        // Sorted so that the expected values do not depend on the order in which the list reports
        // its selection.
        std::sort(codes.begin(), codes.end());
        return codes;
    }
};

TEST_F(QuerySelectDlgTest, EachFurtherCopyTakesTheFirstFreeNumberAndOkHandsTheSetToTheForm) {
    CZelFormEdit& form = MakeForm();
    std::vector<std::string> shown;
    std::vector<std::string> definitions;
    std::string title;
    const Run run = RunDialog("QuerySelect", &form, [&](QWidget& window) {
        title = window.windowTitle().toStdString();
        definitions = ListCodes(DialogControl<QTreeWidget>(window, kQueryList));
        // Three adds give X, X_1 and X_2. Taking X_1 out frees number 1, so the fourth add becomes
        // X_1 again and not X_3.
        for (int i = 0; i < 3; ++i)
            AddCode(window, "X");
        DeleteCode(window, "X_1");
        AddCode(window, "X");
        shown = ListCodes(DialogControl<QTreeWidget>(window, kSelected));
        DialogControl<QPushButton>(window, kOK).click();
    });
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(title, "Query Select Dialog");
    EXPECT_EQ(definitions, (std::vector<std::string>{"AB12", "X", "Y", "ab99"})); // sorted by code
    // The list keeps the order of adding, so the reused X_1 stands last here, while the form's map
    // sorts it between X and X_2.
    EXPECT_EQ(shown, (std::vector<std::string>{"X", "X_2", "X_1"}));
    EXPECT_EQ(run.result, kOK);
    EXPECT_EQ(run.answer, 0);
    EXPECT_EQ(Keys(form), (std::vector<std::string>{"X/0", "X_1/1", "X_2/2"}));
    // The dialog's copies are gone; the form works on its own, with their variables.
    CFormVarGroup* group = form.GetFormvars().Find("X_2");
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->count("LAST"));
    EXPECT_EQ((*group)["LAST"]->m_pFormVar->GetFullName(), "X_2.LAST");
    // Different addresses show that the form has an object of its own, and the code of the frame's
    // X shows that numbering the copies did not rename the definition.
    EXPECT_NE(form.GetRequests()["X"].get(), m_frame->GetRequestList()["X"].get());
    EXPECT_EQ(m_frame->GetRequestList()["X"]->m_strCode, "X");
}

TEST_F(QuerySelectDlgTest, ADefinitionTheGeneratorDeletedIsNotOffered) {
    // Mark 3 means deleted. The entry is still in the frame's map, so the dialog has to leave it
    // out by its mark.
    m_frame->GetRequestList()["Y"]->m_nEditMark = 3;
    CZelFormEdit& form = MakeForm();
    std::vector<std::string> definitions;
    RunDialog("QuerySelect", &form, [&](QWidget& window) {
        definitions = ListCodes(DialogControl<QTreeWidget>(window, kQueryList));
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    EXPECT_EQ(definitions, (std::vector<std::string>{"AB12", "X", "ab99"}));
}

TEST_F(QuerySelectDlgTest, AFormsKeysShowUnchangedAndCancelLeavesItsRequestsAsTheyWere) {
    CZelFormEdit& form = MakeForm();
    CZelRequestMap given;
    for (const char* key : {"X", "X_1"}) {
        // A copy keeps the definition's code, so the code is then set to the key to make X_1
        // consistent.
        given[key] = std::make_unique<ZelRequest>(*m_frame->GetRequestList()["X"]);
        given[key]->m_strCode = key;
    }
    form.SetRequests(given);
    // Taken before the run: equal keys alone would not show whether the cancelled dialog had put
    // new objects in place of the form's.
    const ZelRequest* first = form.GetRequests()["X"].get();
    std::vector<std::string> shown;
    const Run run = RunDialog("QuerySelect", &form, [&](QWidget& window) {
        shown = ListCodes(DialogControl<QTreeWidget>(window, kSelected));
        AddCode(window, "Y");
        AddCode(window, "X");
        // Had these edits reached the form, it would hold X_1, X_2 and Y, three requests instead
        // of two.
        DeleteCode(window, "X");
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"X", "X_1"}));
    EXPECT_EQ(run.result, kCancel);
    EXPECT_EQ(run.answer, 0);
    // The size is checked first because [] on the map would insert a missing key.
    ASSERT_EQ(form.GetRequests().size(), 2u);
    EXPECT_EQ(form.GetRequests()["X"].get(), first);
    EXPECT_TRUE(form.GetRequests().count("X_1"));
    EXPECT_EQ(form.GetFormvars().Find("Y"), nullptr);
}

TEST_F(QuerySelectDlgTest, FindSelectsTheFirstCodeBeginningWithTwoLettersAndKeepsTheSelection) {
    CZelFormEdit& form = MakeForm();
    std::vector<std::vector<std::string>> steps;
    RunDialog("QuerySelect", &form, [&](QWidget& window) {
        auto& list = DialogControl<QTreeWidget>(window, kQueryList);
        auto& find = DialogControl<QLineEdit>(window, kFind);
        Row(list, "Y")->setSelected(true);
        // One letter does not search yet, so only Y, selected by hand, is reported.
        QTest::keyClicks(&find, "a");
        steps.push_back(SelectedCodes(list));
        // "ab" finds AB12 regardless of case and adds it to the selection; Y stays selected.
        QTest::keyClicks(&find, "b");
        steps.push_back(SelectedCodes(list));
        find.clear();
        list.clearSelection();
        QTest::keyClicks(&find, "zz"); // begins no code
        steps.push_back(SelectedCodes(list));
        // Each longer text adds its first match; Add takes what is selected.
        find.clear();
        // The text arrives key by key: "A" does nothing, "Ab" selects AB12 and "Ab9" adds ab99, so
        // Add takes two definitions.
        QTest::keyClicks(&find, "Ab9");
        DialogControl<QPushButton>(window, kAdd).click();
        DialogControl<QPushButton>(window, kOK).click();
    });
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], (std::vector<std::string>{"Y"}));
    EXPECT_EQ(steps[1], (std::vector<std::string>{"AB12", "Y"}));
    EXPECT_TRUE(steps[2].empty());
    EXPECT_EQ(Keys(form), (std::vector<std::string>{"AB12/0", "ab99/0"}));
}

TEST_F(QuerySelectDlgTest, SetUpRealTimeClosesAsOkAndAnswersOne) {
    CZelFormEdit& form = MakeForm();
    const Run run = RunDialog("QuerySelect", &form, [&](QWidget& window) {
        AddCode(window, "Y");
        // A double click on the form's side does nothing.
        auto& selected = DialogControl<QTreeWidget>(window, kSelected);
        // If the double click removed the row as Delete does, the form would end up without Y/0.
        Q_EMIT selected.itemDoubleClicked(selected.topLevelItem(0), 0);
        DialogControl<QPushButton>(window, kRealTime).click();
    });
    EXPECT_EQ(run.result, kOK);
    EXPECT_EQ(run.answer, 1);
    EXPECT_EQ(run.value, -7) << "the flag is the call's result; the number is left alone";
    EXPECT_EQ(Keys(form), (std::vector<std::string>{"Y/0"}));

    // Without a form the lists stay empty and the flag still works.
    std::vector<std::string> listed{"?"};
    const Run none = RunDialog("QuerySelect", nullptr, [&](QWidget& window) {
        listed = ListCodes(DialogControl<QTreeWidget>(window, kQueryList));
        DialogControl<QPushButton>(window, kRealTime).click();
    });
    // The list began with a "?" entry, so empty means that the callback ran and read an empty
    // list.
    EXPECT_TRUE(listed.empty());
    EXPECT_EQ(none.answer, 1);
}

} // namespace
