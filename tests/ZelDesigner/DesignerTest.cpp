// The designer window driven as its user drives it: forms opened, controls made, moved, edited
// and undone, saved, and the messages controls send to the design view.
#include "DesignerFixture.h"

#include "FormFile.h"
#include "PropertyPanel.h"
#include "IZelCmpr.h"
#include "IZelDialog.h"
#include "ZelCommon/system/ModuleLoader.h"
#include "ZelGrid/control/ZelGridCtrl.h"

#include <QLineEdit>
#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace {

class DesignerTest : public DesignerTree {
protected:
    // The active form's control of that name.
    IZelControl* Control(const char* name) {
        CDesignView* view = Window().ActiveView();
        return view && view->Form() ? view->Form()->GetControl(name) : nullptr;
    }
    static std::string Prop(IZelControl* control, const std::string& name) {
        std::string value;
        if (control) control->GetPropA(name, value);
        return value;
    }
    // A press dragged over the view, as the user makes it.
    static void Drag(QWidget* view, QPoint from, QPoint to) {
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
    }
};

TEST_F(DesignerTest, AMoveThenUndoGivesBackTheEarlierTextExactly) {
    CDesignView* view = Window().OpenForm(FormPath("2109.xml"));
    ASSERT_NE(view, nullptr);
    Window().show();
    const std::string before = view->WrittenText();
    IZelControl* ok = Control("OK");
    ASSERT_NE(ok, nullptr);
    ASSERT_EQ(Prop(ok, "RECT"), "60,204,150,236");
    // Select, then drag the selected button.
    QTest::mouseClick(view, Qt::LeftButton, {}, {100, 220});
    Drag(view, {100, 220}, {130, 200});
    EXPECT_EQ(Prop(ok, "RECT"), "90,184,180,216");
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(view->UndoDepth(), 1u);
    // The property list shows where the drag put it.
    CPropertyPanel& panel = Window().Properties();
    const QList<QTableWidgetItem*> rect = panel.findItems("RECT", Qt::MatchExactly);
    ASSERT_EQ(rect.size(), 1);
    EXPECT_EQ(panel.item(rect.front()->row(), 1)->text(), "90,184,180,216");

    // Delete it too, then undo both: the reloaded form shows in the list, the text as before.
    QTest::keyClick(view, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(Control("OK"), nullptr);
    EXPECT_TRUE(view->Undo());
    EXPECT_NE(Control("OK"), nullptr);
    EXPECT_TRUE(view->Undo());
    EXPECT_EQ(view->WrittenText(), before);
    EXPECT_EQ(panel.Control(), view->Form()->AsIZelControl());
    EXPECT_FALSE(view->Undo()); // nothing left
}

TEST_F(DesignerTest, APropertyEditReachesTheControlAndThePanelAfterASnapshot) {
    CDesignView* view = Window().OpenForm(FormPath("2109.xml"));
    ASSERT_NE(view, nullptr);
    Window().show();
    QTest::mouseClick(view, Qt::LeftButton, {}, {100, 220});
    QCoreApplication::processEvents(); // the posted selection
    CPropertyPanel& panel = Window().Properties();
    ASSERT_EQ(panel.Control(), Control("OK"));

    // The user types into the TEXT row's value.
    const QList<QTableWidgetItem*> rows = panel.findItems("TEXT", Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    panel.item(rows.front()->row(), 1)->setText(QStringLiteral("Send"));
    EXPECT_EQ(Prop(Control("OK"), "TEXT"), "Send");
    EXPECT_EQ(view->UndoDepth(), 1u);

    // A keyboard move reaches the panel's rows.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    QCoreApplication::processEvents();
    const QList<QTableWidgetItem*> rect = panel.findItems("RECT", Qt::MatchExactly);
    ASSERT_EQ(rect.size(), 1);
    EXPECT_EQ(panel.item(rect.front()->row(), 1)->text(), "61,204,151,236");

    // RECT typed in the panel: the rows that show the same place follow it.
    panel.item(rect.front()->row(), 1)->setText(QStringLiteral("10,20,110,50"));
    const auto row = [&panel](const char* name) {
        const QList<QTableWidgetItem*> found = panel.findItems(name, Qt::MatchExactly);
        return found.size() == 1 ? panel.item(found.front()->row(), 1)->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(row("LEFT"), "10");
    EXPECT_EQ(row("TOP"), "20");
    EXPECT_EQ(row("WIDTH"), "100");
    EXPECT_EQ(row("HEIGHT"), "30");

    // A rename onto a held name is refused and the row shows the name kept.
    panel.EditValue("NAME", "Cancel");
    EXPECT_EQ(Prop(Control("OK"), "NAME"), "OK");
    EXPECT_EQ(m_prompts.prompts.back().text, "Cancel is already used by another control.");
}

TEST_F(DesignerTest, TheFormsPropertiesShowWhenNothingIsSelectedAndThePaletteMakesControls) {
    CDesignView* view = Window().NewForm();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Window().Properties().Control(), view->Form()->AsIZelControl());
    const QList<QListWidgetItem*> buttons = Window().Palette().findItems("ZelButton", Qt::MatchExactly);
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_TRUE(Window().Palette().findItems("ZelForm", Qt::MatchExactly).empty()); // modules are no controls
    // The palette's entry picked and taken with Enter, as the user may (or by a double click).
    Window().show();
    QCoreApplication::processEvents();
    ASSERT_EQ(Window().ActiveView(), view);
    QListWidget& palette = Window().Palette();
    const QRect entry = palette.visualItemRect(buttons.front());
    QTest::mouseClick(palette.viewport(), Qt::LeftButton, {}, entry.center());
    QTest::keyClick(&palette, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_NE(Control("ZelButton1"), nullptr);
    EXPECT_EQ(Window().Properties().Control(), Control("ZelButton1"));
    EXPECT_EQ(view->UndoDepth(), 1u);
    EXPECT_TRUE(view->IsModified());
}

TEST_F(DesignerTest, AGridAskingForControlModeSwitchesItsView) {
    CDesignView* view = Window().NewForm();
    ASSERT_NE(view, nullptr);
    view->Form()->CreateNewControl("ZelGridCtrl", CRect{10, 10, 300, 200});
    auto* grid = dynamic_cast<CZelGridCtrl*>(Control("ZelGridCtrl1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(view->Form()->GetEditMode(), CZelFormEdit::kLayoutMode);
    grid->ForceChangeToControlMode();
    EXPECT_EQ(view->Form()->GetEditMode(), CZelFormEdit::kControlMode);
}

TEST_F(DesignerTest, ATabSwitchFromTheTabControlsMenuMarksTheActiveFormChanged) {
    CDesignView* other = Window().NewForm();
    CDesignView* view = Window().OpenForm(FormPath("2109.xml"));
    ASSERT_TRUE(other && view);
    view->Form()->CreateNewControl("ZelTabCtrl", CRect{10, 10, 300, 200});
    IZelControl* tab = Control("ZelTabCtrl1");
    tab->SetPropA("ITEM", "One^Two");
    std::string saveError;
    ASSERT_TRUE(view->SaveFile(FormPath("2109.xml"), saveError));
    ASSERT_FALSE(view->IsModified());
    // The page item of the designer menu (the second page).
    tab->ExecuteRMenu(3 + 1, {});
    QCoreApplication::processEvents();
    EXPECT_EQ(Prop(tab, "CURSEL"), "1");
    EXPECT_TRUE(view->IsModified());
    EXPECT_FALSE(other->IsModified());
}

TEST_F(DesignerTest, SavingRewritesTheTwinUnderItsVersionAndAFailedSaveKeepsTheOldFile) {
    namespace fs = std::filesystem;
    CModuleObject<IZelCmpr> codec;
    ASSERT_TRUE(codec.Create("ZelCmpr"));
    const std::string xml = FormPath("2109.xml");
    const std::string twin = CFormFile::TwinOf(xml);
    ASSERT_TRUE(codec->EncodeFile(twin.c_str(), xml.c_str(), 7, 0));
    CDesignView* view = Window().OpenForm(xml);
    ASSERT_NE(view, nullptr);
    view->Form()->CreateNewControl("ZelButton", CRect{0, 0, 40, 20});
    std::string error;
    ASSERT_TRUE(view->SaveFile(xml, error)) << error;
    // The run-time reader sees the change, and the twin keeps its version.
    std::unique_ptr<char[]> text(codec->DecodeFile(twin.c_str()));
    ASSERT_TRUE(text);
    EXPECT_NE(std::string(text.get()).find("ZelButton1"), std::string::npos);
    EXPECT_EQ(FileText(twin).substr(4, 4), std::string("\x07\0\0\0", 4));

    // Without a codec the stale twin goes.
    EXPECT_TRUE(CFormFile::Save(xml, FileText(xml), nullptr, error));
    EXPECT_FALSE(fs::exists(twin));

    // A folder that cannot be written: the old file stays and the reason is given.
    const std::string before = FileText(xml);
    fs::permissions(m_root.path() / "Form", fs::perms::owner_read | fs::perms::owner_exec);
    const bool saved = CFormFile::Save(xml, "<FORM/>", nullptr, error);
    fs::permissions(m_root.path() / "Form", fs::perms::owner_all);
    if (getuid() != 0) { // root writes anyway
        EXPECT_FALSE(saved);
        EXPECT_EQ(error, "Can not write " + xml);
        EXPECT_EQ(FileText(xml), before);
    }
}

TEST_F(DesignerTest, TheEditMenuCopiesPastesAndCutsWithOneSnapshotEach) {
    CDesignView* view = Window().OpenForm(FormPath("2109.xml"));
    CDesignView* other = Window().NewForm();
    ASSERT_TRUE(view && other);
    Window().Activate(view);
    Window().show();
    QTest::mouseClick(view, Qt::LeftButton, {}, {100, 220});
    const auto command = [this](const char* text) {
        for (QAction* action : Window().findChildren<QAction*>())
            if (action->text().remove('&') == QString::fromUtf8(text)) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no command " << text;
    };
    command("Copy");
    EXPECT_EQ(view->UndoDepth(), 0u); // copying changes nothing
    // Pasted into the other form under the same name, 10,10 further.
    Window().Activate(other);
    command("Paste");
    ASSERT_NE(Control("OK"), nullptr);
    EXPECT_EQ(Prop(Control("OK"), "RECT"), "70,214,160,246");
    EXPECT_EQ(other->UndoDepth(), 1u);
    // Cut from the first form; an empty selection pastes into no tab and keeps no snapshot.
    Window().Activate(view);
    QTest::mouseClick(view, Qt::LeftButton, {}, {100, 220});
    command("Cut");
    EXPECT_EQ(Control("OK"), nullptr);
    EXPECT_EQ(view->UndoDepth(), 1u);
    command("Paste Into Tab");
    EXPECT_EQ(view->UndoDepth(), 1u);
    EXPECT_EQ(m_prompts.prompts.back().text, "Select Only One Tab Control");
    command("Undo");
    EXPECT_NE(Control("OK"), nullptr);
}

TEST_F(DesignerTest, ClosingAChangedFormAsksAndCancelKeepsIt) {
    QPointer<CDesignView> view = Window().OpenForm(FormPath("2109.xml"));
    ASSERT_NE(view, nullptr);
    Window().show();
    Window().AddControl("ZelButton");
    ASSERT_TRUE(view->IsModified());
    {
        PromptRecorder cancel(zel::IDCANCEL);
        EXPECT_FALSE(Window().close());
        ASSERT_EQ(cancel.prompts.size(), 1u);
        EXPECT_EQ(cancel.prompts.front().text, FormPath("2109.xml") + " has changed. Save it?");
    }
    EXPECT_TRUE(Window().isVisible());
    EXPECT_TRUE(view);
    {
        PromptRecorder yes(zel::IDYES); // saved, then closed
        EXPECT_TRUE(Window().close());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view);
    EXPECT_NE(FileText(FormPath("2109.xml")).find("ZelButton1"), std::string::npos);
}

TEST_F(DesignerTest, OpenByCodeOpensTheFormOfTheTypedCodeOnly) {
    const auto typeCode = [](const QString& text) {
        QTimer::singleShot(0, [text] {
            QWidget* popup = QApplication::activeModalWidget();
            if (auto* field = popup ? popup->findChild<QLineEdit*>("6350") : nullptr) QTest::keyClicks(field, text);
        });
    };
    typeCode("2109");
    CDesignView* view = Window().OpenByCode();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->FilePath(), CEnvMgr::GetFormDir() + "/2109.xml");
    // A code that would leave the Form folder opens nothing.
    typeCode("../a");
    EXPECT_EQ(Window().OpenByCode(), nullptr);
    EXPECT_EQ(m_prompts.prompts.back().text, "../a is not a screen code");
}

TEST_F(DesignerTest, AFormAlreadyOpenComesForwardInsteadOfASecondCopy) {
    CDesignView* first = Window().OpenForm(FormPath("2109.xml"));
    ASSERT_NE(first, nullptr);
    Window().AddControl("ZelButton");
    CDesignView* other = Window().OpenForm(FormPath("1101.xml"));
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(Window().ActiveView(), other);
    // By code, and by another spelling of the same file: the open view, with its change, in front.
    QTimer::singleShot(0, [] {
        QWidget* popup = QApplication::activeModalWidget();
        if (auto* field = popup ? popup->findChild<QLineEdit*>("6350") : nullptr) QTest::keyClicks(field, "2109");
    });
    EXPECT_EQ(Window().OpenByCode(), first);
    EXPECT_EQ(Window().ActiveView(), first);
    Window().Activate(other);
    EXPECT_EQ(Window().OpenForm(m_root.path().string() + "/form/../Form/2109.xml"), first);
    EXPECT_EQ(Window().ActiveView(), first);
    EXPECT_TRUE(first->IsModified());
    EXPECT_EQ(Window().findChildren<QMdiSubWindow*>().size(), 2);
}

TEST_F(DesignerTest, AFormOpensMaximisedAndRestoresToItsOwnSize) {
    Window().resize(1280, 800);
    Window().show();
    CDesignView* view = Window().OpenForm(FormPath("2109.xml"));
    ASSERT_NE(view, nullptr);
    auto* child = qobject_cast<QMdiSubWindow*>(view->parentWidget());
    ASSERT_NE(child, nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(child->isMaximized());
    child->showNormal();
    QCoreApplication::processEvents();
    // Restored, the form is seen at its size, not as a title bar alone.
    EXPECT_GE(view->width(), 400) << child->width();
    EXPECT_GE(view->height(), 300) << child->height();

    // A form larger than the area comes back inside it, its frame's buttons within reach.
    const QSize own = child->size();
    child->showMaximized();
    Window().resize(700, 500);
    QCoreApplication::processEvents();
    const QRect area = child->mdiArea()->viewport()->rect();
    ASSERT_LT(area.width(), own.width());
    child->showNormal();
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(child->geometry())) << child->geometry().x() << "," << child->geometry().y() << " "
                                                  << child->width() << "x" << child->height();
}

TEST_F(DesignerTest, GalleryShowsTheDesignerWithAFormOpen) {
    CDesignView* view = Window().OpenForm(FormPath("1101.xml"));
    ASSERT_NE(view, nullptr);
    Window().resize(1280, 800);
    Window().show();
    QCoreApplication::processEvents();
    QTest::mouseClick(view, Qt::LeftButton, {}, {60, 20});
    QCoreApplication::processEvents();
    SaveGalleryWidget("ZelDesigner_1101", Window());
}

// With a test dialogs library that makes a dialog for every name and logs the ones given back.
class DesignerSetDialogTest : public DesignerTest {
protected:
    void BeforeFrame() override {
        ReplaceLibrary(std::string(ZEL_BINARY_DIR) + "/tests/modules/libZelFormEditTestSetDlg.so", "libZelMiscSetDlg.so");
        CModuleLoader library;
        ASSERT_TRUE(library.Load("ZelMiscSetDlg.dll"));
        library.Function<void (*)()>("TestSetDlgClearLog")();
    }
};

TEST_F(DesignerSetDialogTest, ADataSetPropertyRunsTheDialogItNames) {
    CDesignView* view = Window().NewForm();
    ASSERT_NE(view, nullptr);
    view->Form()->CreateNewControl("ZelListCtrl", CRect{10, 10, 300, 200});
    QCoreApplication::processEvents();
    Window().Properties().ShowControl(view, "ZelListCtrl1");
    Window().Properties().RunSetDialog("ITEMS");
    CModuleLoader library;
    ASSERT_TRUE(library.Load("ZelMiscSetDlg.dll"));
    auto log = library.Function<const char* (*)()>("TestSetDlgLog");
    ASSERT_NE(log, nullptr);
    EXPECT_STREQ(log(), "ListCtrlItemSet");
    EXPECT_EQ(view->UndoDepth(), 1u);
}

TEST_F(DesignerSetDialogTest, AFormVariableDroppedOnAGridCellAsksWhichCellsShowIt) {
    CDesignView* view = Window().OpenForm(FormPath("2102.xml"));
    ASSERT_NE(view, nullptr);
    const QList<QListWidgetItem*> listed = Window().FormVariables().findItems("EXFORMVAR.NAME", Qt::MatchExactly);
    ASSERT_EQ(listed.size(), 1);
    view->Form()->CreateNewControl("ZelGridCtrl", CRect{400, 100, 700, 300});
    IZelControl* grid = view->Form()->GetControl("ZelGridCtrl1");
    ASSERT_NE(grid, nullptr);
    grid->SetPropA("ROWS", "5");
    grid->SetPropA("COLS", "3");
    Window().show();
    QCoreApplication::processEvents();
    // Where the drag from the list ends: on the grid's cells.
    view->DropFormVariable(listed.front()->text().toStdString(), QPoint(420, 110));
    CModuleLoader library;
    ASSERT_TRUE(library.Load("ZelMiscSetDlg.dll"));
    EXPECT_STREQ(library.Function<const char* (*)()>("TestSetDlgLog")(), "GridMinCellSetDlg");
}

} // namespace

TEST_F(DesignerTest, TheRequestGeneratorCommandWritesTheRequestAddedInIt) {
    namespace fs = std::filesystem;
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QTreeWidget*>("16004");
        auto* code = dialog->findChild<QLineEdit*>("16135");
        auto* name = dialog->findChild<QLineEdit*>("16047");
        auto* add = dialog->findChild<QPushButton*>("16113");
        auto* ok = dialog->findChild<QPushButton*>("1");
        if (!list || !code || !name || !add || !ok) {
            ADD_FAILURE() << "the generator's controls are missing";
            dialog->close();
            return;
        }
        // The installation's definitions are listed before anything is added.
        EXPECT_GT(list->topLevelItemCount(), 0);
        code->setText("990001");
        name->setText("Designer test");
        add->click();
        ok->click();
    });
    EXPECT_TRUE(Window().RunRequestGenerator());
    const fs::path requests = m_root.path() / "Request";
    EXPECT_NE(FileText(requests / "990001.xml").find("Designer test"), std::string::npos);
    EXPECT_TRUE(fs::exists(requests / "990001.fgx"));
}

// A definition deleted in the generator while something holds it (as a form that read it does)
// loses its files at once, but the holder's definition stays until given back; the next write
// after that takes it from the map.
TEST_F(DesignerTest, ADeletedRequestStaysInMemoryWhileHeldAndGoesAtTheWriteAfterItsRelease) {
    namespace fs = std::filesystem;
    const fs::path requests = m_root.path() / "Request";
    ASSERT_TRUE(fs::exists(requests / "190001.fgx"));
    ZelRequest* held = m_frame->GetRequest("190001");
    ASSERT_NE(held, nullptr);
    const std::string name = held->m_strName;
    // Runs the generator; when a code is given its row is deleted; OK ends it.
    auto generator = [this](const char* code) {
        QTimer::singleShot(0, [code] {
            QWidget* dialog = QApplication::activeModalWidget();
            auto* list = dialog ? dialog->findChild<QTreeWidget*>("16004") : nullptr;
            auto* remove = dialog ? dialog->findChild<QPushButton*>("16018") : nullptr;
            auto* ok = dialog ? dialog->findChild<QPushButton*>("1") : nullptr;
            if (!list || !remove || !ok) {
                ADD_FAILURE() << "the generator's controls are missing";
                if (dialog) dialog->close();
                return;
            }
            const QList<QTreeWidgetItem*> rows = code ? list->findItems(code, Qt::MatchExactly) : QList<QTreeWidgetItem*>();
            if (code && rows.size() != 1) ADD_FAILURE() << code << " is not listed once";
            if (!rows.isEmpty()) {
                list->setCurrentItem(rows.front());
                Q_EMIT list->itemClicked(rows.front(), 0);
                remove->click();
            }
            ok->click();
        });
        return Window().RunRequestGenerator();
    };
    EXPECT_TRUE(generator("190001"));
    EXPECT_FALSE(fs::exists(requests / "190001.xml"));
    EXPECT_FALSE(fs::exists(requests / "190001.fgx"));
    ASSERT_EQ(m_frame->GetRequestList().count("190001"), 1u);
    EXPECT_EQ(m_frame->GetRequestList().at("190001").get(), held);
    EXPECT_EQ(held->m_strName, name);
    EXPECT_FALSE(held->m_arrOutRecord.empty());

    m_frame->ReleaseRequest("190001");
    EXPECT_TRUE(generator(nullptr));
    EXPECT_EQ(m_frame->GetRequestList().count("190001"), 0u);
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(DesignerTest, TheRequestLogCommandOpensOneModelessViewerBesideTheForms) {
    Window().show();
    QAction* command = nullptr;
    for (QAction* action : Window().findChildren<QAction*>())
        if (action->text() == "Request Log...") command = action;
    ASSERT_NE(command, nullptr);
    command->trigger();
    auto* viewer = Window().findChild<QDialog*>("16011");
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->isWindow());
    EXPECT_FALSE(viewer->isModal());
    EXPECT_EQ(viewer->windowTitle(), "Request Log Viewer");
    // It lists the installation's definitions.
    auto* list = viewer->findChild<QTreeWidget*>("16146");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->findItems("190001", Qt::MatchExactly).size(), 1);
    // While it is open the command brings it forward rather than opening another.
    EXPECT_EQ(Window().OpenRequestLog(), viewer);
    QPointer<QDialog> open(viewer);
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());
    QWidget* again = Window().OpenRequestLog();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
}

// What a designer does with a grid: a right click on it in the design view, then "Grid Set..." of
// the grid's design menu, which opens the cell settings.
TEST_F(DesignerTest, GridSetFromARightClickOnAGridOpensItsCellSettings) {
    CDesignView* view = Window().OpenForm(FormPath("2102.xml"));
    ASSERT_NE(view, nullptr);
    view->Form()->CreateNewControl("ZelGridCtrl", CRect{400, 100, 700, 300});
    ASSERT_NE(view->Form()->GetControl("ZelGridCtrl1"), nullptr);
    Window().show();
    QCoreApplication::processEvents();
    QStringList offered;
    CAnswerWhenShown menu(PickInMenu(offered, "Grid Set..."));
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, QPoint(450, 150));
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, QPoint(450, 150));
    ASSERT_TRUE(menu.Wait()) << "no menu at the right click";
    QWidget* cellSet = ShownWindow("Grid Cell Set (ZelGridCtrl1)");
    ASSERT_NE(cellSet, nullptr) << offered.join("|").toStdString();
    cellSet->close();
    QCoreApplication::sendPostedEvents();
}
