// The repository dialog run modal in its three modes, driven through its tree, menu and
// buttons as a user drives it.
#include "RepositoryFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

class RepositoryDlgTest : public RepositoryTest {
protected:
    static QPoint Center(QTreeWidget& tree, QTreeWidgetItem* item) {
        return tree.visualItemRect(item).center();
    }
    // Types a label into the open label editor and presses Enter.
    static void TypeLabel(QTreeWidget& tree, const QString& text) {
        QLineEdit* editor = nullptr;
        // Closed editors linger until deleted later.
        for (QLineEdit* open : tree.findChildren<QLineEdit*>())
            if (open->isVisible()) editor = open;
        ASSERT_NE(editor, nullptr);
        editor->clear();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor hands its text over in a queued call.
        QCoreApplication::processEvents();
    }
    static void Rename(QTreeWidget& tree, QTreeWidgetItem* item, const QString& text) {
        tree.setCurrentItem(item);
        QTest::keyClick(&tree, Qt::Key_F2);
        TypeLabel(tree, text);
    }
    // Right click on the item, then the menu command.
    static void Command(CRepositoryDlg& dialog, QTreeWidget& tree, QTreeWidgetItem* item, int id) {
        dialog.OnRClick(Center(tree, item));
        auto* menu = dialog.findChild<QMenu*>("6033");
        ASSERT_TRUE(menu && menu->isVisible());
        menu->findChild<QAction*>(QString::number(id))->trigger();
        menu->hide();
    }
    static void Drag(QTreeWidget& tree, QTreeWidgetItem* from, QTreeWidgetItem* to) {
        QWidget* viewport = tree.viewport();
        const QPoint start = Center(tree, from);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport, start + QPoint(QApplication::startDragDistance(), 0));
        QTest::mouseMove(viewport, Center(tree, to));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, Center(tree, to));
    }
};

TEST_F(RepositoryDlgTest, EditMovesAndRenamesTheFilesOnlyOnOK) {
    for (const char* title : {"A%B", "A%C", "D%E"})
        AddEntry(title);
    const Run run = RunDialog("EDIT", [&](CRepositoryDlg& dialog, QTreeWidget& tree) {
        EXPECT_EQ(dialog.windowTitle(), "Edit Repository");
        Drag(tree, Find(tree, {"A", "B"}), Find(tree, {"D"}));
        EXPECT_EQ(Find(tree, {"A", "B"}), nullptr);
        ASSERT_NE(Find(tree, {"D", "B"}), nullptr);
        Rename(tree, Find(tree, {"A", "C"}), "Sub%C");
        EXPECT_TRUE(HasEntry("A%B"));
        EXPECT_TRUE(HasEntry("A%C"));
        Click(dialog, 1);
    });
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.path, "");
    EXPECT_TRUE(HasEntry("D%B"));
    EXPECT_TRUE(HasEntry("A%Sub%C"));
    EXPECT_FALSE(HasEntry("A%B"));
    EXPECT_FALSE(HasEntry("A%C"));
    EXPECT_TRUE(HasEntry("D%E"));
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(RepositoryDlgTest, EditRefusesBadLabelsKeepsEnterFromOKAndReportsATakenName) {
    for (const char* title : {"A%B", "A%C"})
        AddEntry(title);
    const Run run = RunDialog("EDIT", [&](CRepositoryDlg& dialog, QTreeWidget& tree) {
        QTreeWidgetItem* b = Find(tree, {"A", "B"});
        Rename(tree, b, "x/y");
        EXPECT_EQ(b->text(0), "B");
        Rename(tree, b, "");
        EXPECT_EQ(b->text(0), "B");
        Rename(tree, b, "C");
        EXPECT_EQ(b->text(0), "C");
        QTest::keyClick(&tree, Qt::Key_Return);
        dialog.findChild<QPushButton*>("1")->setFocus();
        QTest::keyClick(dialog.findChild<QPushButton*>("1"), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        Click(dialog, 1);
    });
    EXPECT_EQ(run.result, 1);
    EXPECT_TRUE(HasEntry("A%B"));
    EXPECT_TRUE(HasEntry("A%C"));
    ASSERT_EQ(m_prompts.prompts.size(), 2u);
    EXPECT_EQ(m_prompts.prompts[0].text.rfind("x/y: A name can not hold", 0), 0u)
        << m_prompts.prompts[0].text;
    EXPECT_EQ(m_prompts.prompts[1].text, "These files were left as they were:\nRename A%B.xml to A%C.xml");
}

TEST_F(RepositoryDlgTest, DeletionsTakeTheFilesOnlyOnOKAndTheEntireTreeMarksNothing) {
    for (const char* title : {"A%B", "A%C", "Z"})
        AddEntry(title);
    const auto deleteA = [&](CRepositoryDlg& dialog, QTreeWidget& tree) {
        Command(dialog, tree, Find(tree, {"A"}), CRepositoryDlg::kDeleteSubTree);
        EXPECT_EQ(Find(tree, {"A"}), nullptr);
        EXPECT_TRUE(HasEntry("A%B"));
    };
    EXPECT_EQ(RunDialog("EDIT", deleteA).result, 2);
    EXPECT_TRUE(HasEntry("A%B"));
    EXPECT_TRUE(HasEntry("A%C"));

    RunDialog("EDIT", [&](CRepositoryDlg& dialog, QTreeWidget& tree) {
        deleteA(dialog, tree);
        Click(dialog, 1);
    });
    EXPECT_FALSE(HasEntry("A%B"));
    EXPECT_FALSE(HasEntry("A%C"));
    EXPECT_TRUE(HasEntry("Z"));

    RunDialog("EDIT", [&](CRepositoryDlg& dialog, QTreeWidget& tree) {
        Command(dialog, tree, Find(tree, {"Z"}), CRepositoryDlg::kDeleteEntireTree);
        EXPECT_EQ(tree.topLevelItemCount(), 0);
        Click(dialog, 1);
    });
    EXPECT_TRUE(HasEntry("Z"));
}

TEST_F(RepositoryDlgTest, EditAddsFoldersAndMovesWholeSubtrees) {
    for (const char* title : {"A%B", "A%C%D", "Top"})
        AddEntry(title);
    RunDialog("EDIT", [&](CRepositoryDlg& dialog, QTreeWidget& tree) {
        // New top folders (right click on no item), a child in one, and A moved there.
        for (const char* name : {"Grids", "Shelf"}) {
            dialog.OnRClick(QPoint(5, tree.viewport()->height() - 5));
            dialog.findChild<QAction*>(QString::number(CRepositoryDlg::kAddSibling))->trigger();
            TypeLabel(tree, name);
        }
        Command(dialog, tree, Find(tree, {"Grids"}), CRepositoryDlg::kAddChild);
        TypeLabel(tree, "Old");
        EXPECT_TRUE(dialog.DropItem(Find(tree, {"A"}), Find(tree, {"Grids", "Old"})));
        // A new folder goes with everything below it.
        EXPECT_TRUE(dialog.DropItem(Find(tree, {"Grids"}), Find(tree, {"Shelf"})));
        ASSERT_NE(Find(tree, {"Shelf", "Grids", "Old", "A", "C", "D"}), nullptr);
        QTreeWidgetItem* shelf = Find(tree, {"Shelf"});
        EXPECT_FALSE(dialog.DropItem(shelf, Find(tree, {"Top"})));                   // onto an entry
        EXPECT_FALSE(dialog.DropItem(shelf, Find(tree, {"Shelf", "Grids", "Old"}))); // below itself
        EXPECT_FALSE(dialog.DropItem(shelf, shelf));
        EXPECT_EQ(Find(tree, {"Shelf"}), shelf);
        Click(dialog, 1);
    });
    EXPECT_TRUE(HasEntry("Shelf%Grids%Old%A%B"));
    EXPECT_TRUE(HasEntry("Shelf%Grids%Old%A%C%D"));
    EXPECT_TRUE(HasEntry("Top"));
}

TEST_F(RepositoryDlgTest, SaveNamesTheNewItemAndPlacesItInAFolder) {
    const Run first = RunDialog("SAVE", [&](CRepositoryDlg& dialog, QTreeWidget& tree) {
        EXPECT_EQ(dialog.windowTitle(), "Save Repository");
        EXPECT_EQ(dialog.findChild<QPushButton*>("1")->text(), "SAVE");
        ASSERT_EQ(tree.topLevelItemCount(), 1);
        EXPECT_EQ(tree.topLevelItem(0)->text(0), "New Folder");
        auto* editor = tree.findChild<QLineEdit*>();
        ASSERT_TRUE(editor && editor->isVisible());
        SaveGalleryWidget("RepositoryDlgSave", dialog);
        TypeLabel(tree, "Grid1");
        Click(dialog, 1);
    });
    EXPECT_EQ(first.result, 1);
    EXPECT_EQ(first.path, RepPath("Grid1"));
    // The dialog only names the file: the opener writes it.
    EXPECT_FALSE(HasEntry("Grid1"));

    AddEntry("Grids%Row");
    const Run placed = RunDialog("SAVE", [&](CRepositoryDlg& dialog, QTreeWidget& tree) {
        TypeLabel(tree, "Grid1");
        Drag(tree, Find(tree, {"Grid1"}), Find(tree, {"Grids"}));
        ASSERT_NE(Find(tree, {"Grids", "Grid1"}), nullptr);
        Click(dialog, 1);
    });
    EXPECT_EQ(placed.path, RepPath("Grids%Grid1"));

    const Run none = RunDialog("SAVE", [&](CRepositoryDlg& dialog, QTreeWidget& tree) {
        Command(dialog, tree, Find(tree, {"Grids"}), CRepositoryDlg::kDeleteEntireTree);
        Click(dialog, 1);
    });
    EXPECT_EQ(none.result, 2);
    EXPECT_EQ(none.path, "");
    EXPECT_TRUE(HasEntry("Grids%Row"));
}

TEST_F(RepositoryDlgTest, GetPicksAnEntrysOwnFile) {
    for (const char* title : {"Grids%Row", "Grids%Col", "A%B", "A%B%C"})
        AddEntry(title);
    const Run picked = RunDialog("GET", [&](CRepositoryDlg& dialog, QTreeWidget& tree) {
        EXPECT_EQ(dialog.windowTitle(), "Select Repository");
        QTreeWidgetItem* row = Find(tree, {"Grids", "Row"});
        Rename(tree, row, "Other");
        EXPECT_EQ(row->text(0), "Other");
        // A double click as the window system gives it: press, release, double click, release.
        const QPoint point = Center(tree, row);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, point);
    });
    EXPECT_EQ(picked.result, 1);
    EXPECT_EQ(picked.path, RepPath("Grids%Row"));

    const Run folder = RunDialog("GET", [&](CRepositoryDlg& dialog, QTreeWidget& tree) {
        tree.setCurrentItem(Find(tree, {"Grids"}));
        Click(dialog, 1);
        EXPECT_TRUE(dialog.isVisible());
    });
    EXPECT_TRUE(folder.stillOpen);
    EXPECT_EQ(folder.result, 2);
    ASSERT_EQ(m_prompts.prompts.size(), 1u);
    EXPECT_EQ(m_prompts.prompts[0].text, "Select a item!");

    const Run nothing = RunDialog("GET", [&](CRepositoryDlg& dialog, QTreeWidget& tree) {
        tree.setCurrentItem(nullptr);
        Click(dialog, 1);
    });
    EXPECT_FALSE(nothing.stillOpen);
    EXPECT_EQ(nothing.result, 2);
    EXPECT_EQ(nothing.path, "");

    // A title that is also a folder: both entries can be picked.
    struct Pick {
        std::vector<QString> texts;
        std::string title;
    };
    for (const Pick& pick : std::vector<Pick>{{{"A", "B"}, "A%B"}, {{"A", "B", "C"}, "A%B%C"}}) {
        const Run both = RunDialog("GET", [&](CRepositoryDlg& dialog, QTreeWidget& tree) {
            tree.setCurrentItem(Find(tree, pick.texts));
            Click(dialog, 1);
        });
        EXPECT_EQ(both.path, RepPath(pick.title));
    }
}

TEST_F(RepositoryDlgTest, GetHasNoMenuAndNoDragging) {
    for (const char* title : {"Grids%Row", "Other%Col"})
        AddEntry(title);
    RunDialog("GET", [&](CRepositoryDlg& dialog, QTreeWidget& tree) {
        dialog.OnRClick(Center(tree, Find(tree, {"Grids"})));
        EXPECT_FALSE(dialog.findChild<QMenu*>("6033")->isVisible());
        Drag(tree, Find(tree, {"Grids", "Row"}), Find(tree, {"Other"}));
        EXPECT_NE(Find(tree, {"Grids", "Row"}), nullptr);
        EXPECT_EQ(Find(tree, {"Other", "Row"}), nullptr);
    });
}

TEST_F(RepositoryDlgTest, WithoutAFrameThereIsNoPreviewButEntriesArePicked) {
    AddEntry("Grids%Row");
    CRepositoryDlg dialog;
    dialog.SetValueString("STATE", "GET");
    QTimer::singleShot(0, [&] {
        auto* tree = dialog.findChild<QTreeWidget*>("6377");
        tree->expandAll();
        tree->setCurrentItem(Find(*tree, {"Grids", "Row"}));
        EXPECT_EQ(dialog.findChild<QPushButton*>("6384")->text(), "<<<");
        Click(dialog, 1);
    });
    EXPECT_EQ(dialog.DoModalDlg(), 1);
    std::string path;
    EXPECT_EQ(dialog.GetValueString("REPPATH", path), 0);
    EXPECT_EQ(path, RepPath("Grids%Row"));
}

TEST_F(RepositoryDlgTest, AnEntryWidensTheDialogWithItsPreviewAndAFolderNarrowsIt) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(std::string(ZEL_SOURCE_DIR) + "/installation/Rep"))
        fs::copy_file(entry.path(), Rep() / entry.path().filename());
    RunDialog("GET", [&](CRepositoryDlg& dialog, QTreeWidget& tree) {
        auto* button = dialog.findChild<QPushButton*>("6384");
        auto* preview = dialog.findChild<QWidget*>("6381");
        EXPECT_EQ(button->text(), ">>>");
        EXPECT_EQ(dialog.width(), tree.width() + 10);
        const int narrow = dialog.width();
        tree.expandAll();
        SaveGalleryWidget("RepositoryDlgNarrow", dialog);

        const QImage empty = preview->grab().toImage();
        tree.setCurrentItem(Find(tree, {"Quotes", "Quote row"}));
        EXPECT_EQ(button->text(), "<<<");
        EXPECT_GT(dialog.width(), preview->geometry().right());
        EXPECT_NE(preview->grab().toImage(), empty); // the entry's controls are drawn
        SaveGalleryWidget("RepositoryDlgPreview", dialog);
        tree.setCurrentItem(Find(tree, {"Buttons", "Query buttons"}));
        EXPECT_EQ(button->text(), "<<<");
        SaveGalleryWidget("RepositoryDlgPreviewButtons", dialog);

        tree.setCurrentItem(Find(tree, {"Quotes"}));
        EXPECT_EQ(button->text(), ">>>");
        EXPECT_EQ(dialog.width(), narrow);
        button->click();
        EXPECT_GT(dialog.width(), narrow);
    });
    // Every preview form went back to the frame, the last one when the dialog closed.
    EXPECT_EQ(m_counting->created, 3);
    EXPECT_EQ(m_counting->destroyed, m_counting->created);
    EXPECT_TRUE(m_prompts.prompts.empty());
}

} // namespace
