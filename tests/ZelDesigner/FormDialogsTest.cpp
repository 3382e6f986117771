// The designer's "Query Select..." and "Extra FormVar..." commands on the demo quote form,
// worked through their dialogs as the user works them.
#include "DesignerFixture.h"
#include "DialogControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

class FormDialogsTest : public DesignerTree {
protected:
    // Works the dialog the command opens once it is up.
    static void WhenOpen(const std::function<void(QWidget&)>& work) {
        QTimer::singleShot(0, [work] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            work(*dialog);
        });
    }
    std::vector<std::string> PromptTexts() const {
        std::vector<std::string> texts;
        for (const auto& prompt : m_prompts.prompts)
            texts.push_back(prompt.text);
        return texts;
    }
    CDesignView* Open1101() {
        CDesignView* view = Window().OpenForm(FormPath("1101.xml"));
        EXPECT_NE(view, nullptr);
        Window().resize(1100, 700);
        Window().show();
        QCoreApplication::processEvents();
        return view;
    }
};

TEST_F(FormDialogsTest, AnExtraVariableAddedThroughTheDialogIsSavedAndUndone) {
    CDesignView* view = Open1101();
    ASSERT_NE(view, nullptr);
    const std::string before = view->WrittenText();
    std::vector<std::string> listed;
    std::vector<std::string> added;
    WhenOpen([&](QWidget& dialog) {
        auto& list = DialogControl<QTreeWidget>(dialog, 6327);
        listed = ListCodes(list);
        DialogControl<QLineEdit>(dialog, 6279).setText("NOTE");
        auto& type = DialogControl<QComboBox>(dialog, 6281);
        type.setCurrentIndex(3);
        Q_EMIT type.activated(3);
        DialogControl<QLineEdit>(dialog, 6283).setText("20");
        DialogControl<QPushButton>(dialog, 6285).click();
        added = ListCodes(list);
        list.setCurrentItem(list.topLevelItem(0));
        SaveGalleryWidget("MakeFormVar_1101", dialog);
        DialogControl<QPushButton>(dialog, 1).click();
    });
    EXPECT_TRUE(Window().ExtraFormVars());
    // The form's own variables were listed, in name order; the new one came last.
    ASSERT_GE(listed.size(), 5u);
    EXPECT_EQ(listed.front(), "ASK_C1");
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    ASSERT_EQ(added.size(), listed.size() + 1);
    EXPECT_EQ(added.back(), "NOTE");
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(view->UndoDepth(), 1u);
    EXPECT_EQ(Window().FormVariables().findItems("EXFORMVAR.NOTE", Qt::MatchExactly).size(), 1);

    ASSERT_TRUE(Window().Save(view));
    const std::string saved = FileText(FormPath("1101.xml"));
    EXPECT_NE(saved.find("<FORMVAR TYPE='4' LEN='20'>NOTE</FORMVAR>"), std::string::npos);
    // Opened again, the variable is there.
    CDesignView* again = Window().OpenForm(FormPath("1101.xml"));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->Form()->GetFormVar("EXFORMVAR.NOTE"), nullptr);

    EXPECT_TRUE(view->Undo());
    EXPECT_EQ(view->WrittenText(), before);
}

TEST_F(FormDialogsTest, QuerySelectAddsARequestAndGoesOnToTheRealTimeSettings) {
    CDesignView* view = Open1101();
    ASSERT_NE(view, nullptr);
    std::vector<std::string> definitions;
    std::vector<std::string> selected;
    QString realTimeTitle;
    WhenOpen([&](QWidget& dialog) {
        auto& list = DialogControl<QTreeWidget>(dialog, 6100);
        definitions = ListCodes(list);
        selected = ListCodes(DialogControl<QTreeWidget>(dialog, 6101));
        QTest::keyClicks(&DialogControl<QLineEdit>(dialog, 6246), "1900");
        DialogControl<QPushButton>(dialog, 6102).click();
        SaveGalleryWidget("QuerySelect_1101", dialog);
        // Set Up RealTime: the real-time data dialog follows on the same form.
        WhenOpen([&](QWidget& realTime) {
            realTimeTitle = realTime.windowTitle();
            DialogControl<QPushButton>(realTime, 2).click();
        });
        DialogControl<QPushButton>(dialog, 6104).click();
    });
    EXPECT_TRUE(Window().QuerySelect());
    // Every definition of the installation is offered, read once each.
    for (const char* code : {"190001", "190003", "410100", "ORDER"})
        EXPECT_NE(std::find(definitions.begin(), definitions.end(), code), definitions.end()) << code;
    EXPECT_EQ(selected, (std::vector<std::string>{"190001_1"}));
    // "1900" found 190001: the form holds it as 190001_1, so the copy takes the plain code.
    EXPECT_TRUE(view->Form()->GetRequests().count("190001"));
    EXPECT_TRUE(view->Form()->GetRequests().count("190001_1"));
    EXPECT_EQ(realTimeTitle, QStringLiteral("RealTime Data"));
    EXPECT_TRUE(PromptTexts().empty());
    // The query's change is one step to undo; the cancelled real-time run leaves none.
    EXPECT_EQ(view->UndoDepth(), 1u);
    ASSERT_TRUE(Window().Save(view));
    EXPECT_NE(FileText(FormPath("1101.xml")).find("<ITEM CODE='190001' SEQ='0'>"), std::string::npos);
}

TEST_F(FormDialogsTest, ACancelledQuerySelectLeavesNoSnapshotAndTheFormUnchanged) {
    CDesignView* view = Open1101();
    ASSERT_NE(view, nullptr);
    const std::string before = view->WrittenText();
    WhenOpen([&](QWidget& dialog) {
        auto& list = DialogControl<QTreeWidget>(dialog, 6100);
        list.topLevelItem(0)->setSelected(true);
        DialogControl<QPushButton>(dialog, 6102).click();
        DialogControl<QPushButton>(dialog, 2).click();
    });
    EXPECT_FALSE(Window().QuerySelect());
    EXPECT_EQ(view->WrittenText(), before);
    EXPECT_EQ(view->UndoDepth(), 0u);
    EXPECT_FALSE(view->IsModified());
    EXPECT_TRUE(PromptTexts().empty());
}

} // namespace
