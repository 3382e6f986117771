// The designer's "RealTime Data..." command on a shipped form: the dialog shows the form's
// packets, Cancel leaves no snapshot, OK changes the form after one that Undo returns to.
#include "DesignerFixture.h"

#include "DesignView.h"

#include <QAction>
#include <QComboBox>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Runs the real-time data command through its menu action and uses undo depth to tell whether it
// changed the form. RunCommand queues the work on the dialog, triggers the action and reports
// whether the active view gained an undo step. The test calls it twice on one form, first leaving
// the dialog to be cancelled and then accepting an edit, so the second run relies on the first
// having left the text as it was.
class RealtimeDataCommandTest : public DesignerTree {
protected:
    // Chooses the command in the Tools menu and acts on the dialog it opens.
    bool RunCommand(const std::function<void(QWidget&)>& act) {
        QAction* command = nullptr;
        for (QAction* action : Window().menuBar()->findChildren<QAction*>())
            if (action->text() == QStringLiteral("RealTime Data...")) command = action;
        if (!command) {
            ADD_FAILURE() << "no command";
            return false;
        }
        // Queued before the trigger, because the modal dialog runs its own event loop inside it;
        // the timer fires in that loop.
        QTimer::singleShot(0, [act] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) {
                ADD_FAILURE() << "no dialog opened";
                return;
            }
            act(*dialog);
            // A callback that leaves the dialog open, even through a failed ASSERT, ends in Cancel
            // here, so the trigger can return.
            if (dialog->isVisible()) dialog->findChild<QPushButton*>("2")->click();
        });
        const std::size_t before = Window().ActiveView()->UndoDepth();
        command->trigger();
        return Window().ActiveView()->UndoDepth() > before;
    }
};

TEST_F(RealtimeDataCommandTest, OkChangesTheFormAfterASnapshotAndCancelLeavesNone) {
    CDesignView* view = Window().OpenForm(FormPath("1101.xml"));
    ASSERT_NE(view, nullptr);
    const std::string before = view->WrittenText();
    // Pins the starting ACTION='0', so that the '1' found after OK can only come from the edit.
    ASSERT_NE(before.find("NAME='TICK' TYPE='40' KEY='190001_1.CODE' ACTION='0'"), std::string::npos);
    std::vector<std::string> packets;
    EXPECT_FALSE(RunCommand([&](QWidget& dialog) {
        auto* combo = dialog.findChild<QComboBox*>("6275");
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findText(QStringLiteral("190001_1")));
        auto* list = dialog.findChild<QTreeWidget*>("6269");
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            packets.push_back(list->topLevelItem(row)->text(0).toStdString());
    }));
    EXPECT_EQ(packets, (std::vector<std::string>{"TICK", "BEST"}));
    EXPECT_EQ(view->WrittenText(), before);

    EXPECT_TRUE(RunCommand([&](QWidget& dialog) {
        auto* combo = dialog.findChild<QComboBox*>("6275");
        combo->setCurrentIndex(combo->findText(QStringLiteral("190001_1")));
        auto* action = dialog.findChild<QComboBox*>("6328");
        // A key press makes the combo box emit activated as a user's choice does, which
        // setCurrentIndex would not; one step down takes ACTION from 0 to 1.
        action->setFocus();
        QTest::keyClick(action, Qt::Key_Down);
        dialog.findChild<QPushButton*>("1")->click();
    }));
    EXPECT_NE(view->WrittenText().find("NAME='TICK' TYPE='40' KEY='190001_1.CODE' ACTION='1'"), std::string::npos);
    EXPECT_TRUE(view->IsModified());
    EXPECT_TRUE(view->Undo());
    EXPECT_EQ(view->WrittenText(), before);
    EXPECT_TRUE(m_prompts.prompts.empty());
}

} // namespace
