// The designer's pickers on the shipped demo form 1101: the form variable picker the editor
// opens through its frame, and the "Format String..." command on a control's display format.
#include "DesignerFixture.h"

#include "IZelFormVar.h"
#include "PropertyPanel.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

using Texts = std::vector<std::string>;

class SetDialogPickersTest : public DesignerTree {
protected:
    CDesignView* Open1101() {
        CDesignView* view = Window().OpenForm(FormPath("1101.xml"));
        if (view) {
            Window().show();
            QCoreApplication::processEvents();
        }
        return view;
    }
    // Once the modal dialog is up, the steps run on it.
    static void WhenUp(std::function<void(QWidget&)> steps) {
        QTimer::singleShot(0, [steps = std::move(steps)] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            steps(*dialog);
        });
    }
    static void Press(QWidget& dialog, const char* id) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(id), Qt::LeftButton);
    }
};

TEST_F(SetDialogPickersTest, ThePickerListsTheGroupsOf1101AndGivesTheEditorTheVariableChosen) {
    CDesignView* view = Open1101();
    ASSERT_NE(view, nullptr);
    Texts groups, rows;
    WhenUp([&](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>("6142");
        auto* tree = dialog.findChild<QTreeWidget*>("6143");
        ASSERT_TRUE(list && tree);
        for (int i = 0; i < list->count(); ++i)
            groups.push_back(list->item(i)->text().toStdString());
        for (int row = 0; row < tree->topLevelItemCount(); ++row) {
            rows.push_back(tree->topLevelItem(row)->text(0).toStdString());
            if (rows.back() == "LAST") tree->setCurrentItem(tree->topLevelItem(row));
        }
        SaveGalleryWidget("SelectFormVar_1101", dialog);
        Press(dialog, "1");
    });
    IZelFormVar* chosen = view->Form()->SelectFormVarDlg();
    ASSERT_GE(groups.size(), 2u);
    EXPECT_EQ(groups[0], "190001_1");
    EXPECT_NE(std::find(groups.begin(), groups.end(), "EXFORMVAR"), groups.end());
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ((Texts{rows[0], rows[1], rows[2], rows[3]}), (Texts{"IN / seq", "CODE", "OUT / seq", "CODE"}));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetFullName(), "190001_1.LAST");
    EXPECT_EQ(chosen, view->Form()->GetFormVar("190001_1.LAST"));
}

TEST_F(SetDialogPickersTest, FormatStringEditsTheFormatOfTheControlShownAsAnEditWould) {
    CDesignView* view = Open1101();
    ASSERT_NE(view, nullptr);
    Window().Properties().ShowControl(view, "Ask");
    IZelControl* ask = view->Form()->GetControl("Ask");
    ASSERT_NE(ask, nullptr);
    std::string before;
    ask->GetPropA("FORMAT", before);
    ASSERT_EQ(before, "DIV(10000),FVAL(%.2f)");
    WhenUp([](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "StrFormat");
        // COMMA from the keywords on offer (row 3), then OK.
        auto* offered = dialog.findChild<QListWidget*>("6106");
        ASSERT_NE(offered, nullptr);
        offered->setCurrentRow(3);
        Press(dialog, "6109");
        Press(dialog, "1");
    });
    // The command from the Tools menu.
    QAction* command = nullptr;
    for (QAction* action : Window().findChildren<QAction*>())
        if (action->text() == "Format String...") command = action;
    ASSERT_NE(command, nullptr);
    command->trigger();
    std::string after;
    ask->GetPropA("FORMAT", after);
    EXPECT_EQ(after, "DIV(10000),FVAL(%.2f),COMMA(T)");
    EXPECT_EQ(view->UndoDepth(), 1u);
    const QList<QTableWidgetItem*> format = Window().Properties().findItems("FORMAT", Qt::MatchExactly);
    ASSERT_EQ(format.size(), 1);
    EXPECT_EQ(Window().Properties().item(format.front()->row(), 1)->text(), "DIV(10000),FVAL(%.2f),COMMA(T)");

    // Cancelled, nothing changes.
    WhenUp([](QWidget& dialog) {
        Press(dialog, "6111");
        Press(dialog, "2");
    });
    EXPECT_FALSE(Window().RunFormatString());
    ask->GetPropA("FORMAT", after);
    EXPECT_EQ(after, "DIV(10000),FVAL(%.2f),COMMA(T)");
    EXPECT_EQ(view->UndoDepth(), 1u);
}

TEST_F(SetDialogPickersTest, FormatStringOnAControlWithoutAFormatOnlyTriesFormats) {
    CDesignView* view = Open1101();
    ASSERT_NE(view, nullptr);
    Window().Properties().ShowControl(view, ""); // the form itself
    const std::string before = view->WrittenText();
    WhenUp([](QWidget& dialog) {
        auto* offered = dialog.findChild<QListWidget*>("6106");
        ASSERT_NE(offered, nullptr);
        offered->setCurrentRow(3);
        Press(dialog, "6109");
        Press(dialog, "1");
    });
    EXPECT_FALSE(Window().RunFormatString());
    EXPECT_EQ(view->UndoDepth(), 0u);
    EXPECT_EQ(view->WrittenText(), before);
}

} // namespace
