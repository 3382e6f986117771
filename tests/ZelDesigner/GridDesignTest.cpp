// A grid designed in the design view as the designer's user works on it: the mouse and drags go in
// through the window, which hands them to the widget under the pointer.
#include "DesignerFixture.h"
#include "PropertyPanel.h"
#include "ToolRun.h"

#include "ZelGrid/control/ZelGridCtrl.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

constexpr int kCellSetChange = 32768; // the cell settings' "Change"

class GridDesignTest : public DesignerTree {
protected:
    void SetUp() override {
        DesignerTree::SetUp();
        m_view = Window().OpenForm(FormPath("2102.xml"));
        ASSERT_NE(m_view, nullptr);
        // The form's list makes room for the grid: of two controls under a press the one made
        // first takes it.
        m_view->Form()->DeleteControl(m_view->Form()->GetControl("List"));
        m_view->Form()->CreateNewControl("ZelGridCtrl", CRect{400, 100, 700, 300});
        m_control = m_view->Form()->GetControl("ZelGridCtrl1");
        ASSERT_NE(m_control, nullptr);
        m_control->SetPropA("COLS", "6");
        m_control->SetPropA("ROWS", "5");
        m_grid = dynamic_cast<CZelGridCtrl*>(m_control);
        ASSERT_NE(m_grid, nullptr);
        Window().resize(1200, 800);
        Window().show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        if (m_grid) m_grid->DeleteSetDlg();
        QCoreApplication::sendPostedEvents();
        DesignerTree::TearDown();
    }
    // The middle of a cell in the designer window's coordinates.
    QPoint CellPoint(int row, int col) const {
        CRect rect;
        EXPECT_TRUE(m_grid->GetCellRect(row, col, rect));
        const QPoint middle((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        return m_grid->GetSafeHwnd()->mapTo(m_view->window(), middle);
    }
    void ActivateDesigner() {
        Window().activateWindow();
        ASSERT_TRUE(WaitWithEvents([this] { return Window().isActiveWindow(); }, 2000));
    }
    QWindow* Screen() const { return m_view->window()->windowHandle(); }
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton) { QTest::mousePress(Screen(), button, {}, at); }
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton) { QTest::mouseRelease(Screen(), button, {}, at); }
    // A drag moves the cursor too: the grid's auto-scroll, when its timer fires while the button
    // is held, follows the cursor.
    void MoveTo(QPoint at) {
        QCursor::setPos(Screen()->mapToGlobal(at));
        QTest::mouseMove(Screen(), at);
    }
    void Drag(QPoint from, QPoint to) {
        QCursor::setPos(Screen()->mapToGlobal(from));
        Press(from);
        MoveTo((from + to) / 2);
        MoveTo(to);
        Release(to);
        QCoreApplication::processEvents();
    }
    // A right click at the point, then the entry of that text in the menu it shows; the entries
    // offered once it was chosen.
    QStringList RightClickMenu(QPoint at, const QString& entry) {
        QStringList offered;
        CAnswerWhenShown menu(PickInMenu(offered, entry));
        Press(at, Qt::RightButton);
        Release(at, Qt::RightButton);
        EXPECT_TRUE(menu.Wait()) << "no menu at the right click";
        return offered;
    }
    // The form variable list's drag of that variable ends at the point: the window is given the
    // drag's enter, move and drop, and hands them on to the widget there that takes drops.
    void DropVariable(const QString& name, QPoint at) {
        QListWidget& list = Window().FormVariables();
        const QList<QListWidgetItem*> found = list.findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        std::unique_ptr<QMimeData> data(list.model()->mimeData({list.model()->index(list.row(found.front()), 0)}));
        ASSERT_NE(data, nullptr);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(Screen(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        // As the toolkit goes on over the window that took the enter.
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        move.setDropAction(enter.dropAction());
        move.accept();
        QCoreApplication::sendEvent(Screen(), &move);
        ASSERT_TRUE(move.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::NoButton, {});
        QCoreApplication::sendEvent(Screen(), &drop);
        QCoreApplication::processEvents();
    }
    std::string Prop(const std::string& name) const {
        std::string value;
        m_control->GetPropA(name, value);
        return value;
    }

    CDesignView* m_view = nullptr;
    IZelControl* m_control = nullptr;
    CZelGridCtrl* m_grid = nullptr;
};

TEST_F(GridDesignTest, ColumnsSelectedInTheViewTakeTheWidthOfTheGridsWidthCommand) {
    // The designer's window is active, as it is under a user's clicks: the grid's selection lasts
    // only while the grid has the focus.
    ActivateDesigner();
    // A click beside the grid leaves it unselected; the next press on it selects it as a control
    // and leaves its cells alone; then a press inside it reaches its cells.
    const QPoint beside = m_view->mapTo(m_view->window(), QPoint(100, 200));
    Press(beside);
    Release(beside);
    Press(CellPoint(2, 2));
    Release(CellPoint(2, 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(Window().Properties().Control(), m_control);
    EXPECT_EQ(m_grid->GetSelectedCount(), 0);
    Drag(CellPoint(1, 2), CellPoint(3, 4));
    const CCellRange selected = m_grid->GetSelectedCellRange();
    EXPECT_EQ(selected, CCellRange(1, 2, 3, 4));
    const int kept = m_grid->GetColumnWidth(1);

    // "Width..." of the grid's design menu, at a right click on the selection.
    // The dialog runs its own loop: it is answered once it is shown.
    QString shown;
    CAnswerWhenShown answer([&shown] {
        QWidget* dialog = ShownModal();
        auto* width = dialog ? dialog->findChild<QLineEdit*>("6252") : nullptr;
        if (!width) return false;
        shown = width->text();
        width->selectAll();
        QTest::keyClicks(width, "77");
        QTest::mouseClick(dialog->findChild<QPushButton*>("1"), Qt::LeftButton);
        return true;
    });
    const QStringList offered = RightClickMenu(CellPoint(2, 3), "Width...");
    ASSERT_TRUE(offered.contains("Width...")) << offered.join("|").toStdString();
    ASSERT_TRUE(answer.Wait()) << "the width dialog was not shown"
                               << (m_prompts.prompts.empty()
                                       ? ""
                                       : ", but a box: " + m_prompts.prompts.back().text);
    EXPECT_EQ(shown, QString::number(kept));
    const auto widened = [this] {
        for (int col = 2; col <= 4; ++col)
            if (m_grid->GetColumnWidth(col) != 77) return false;
        return true;
    };
    ASSERT_TRUE(WaitWithEvents(widened, 60000)) << m_grid->GetColumnWidth(2);
    EXPECT_EQ(m_grid->GetColumnWidth(1), kept);
    EXPECT_EQ(m_grid->GetColumnWidth(5), kept);
    EXPECT_EQ(Prop("CELLWIDTH"), "30,30,77,77,77,30");
    // The command asked for no snapshot: the view takes one, so the widths are saved and undone.
    EXPECT_TRUE(m_view->IsModified());
    EXPECT_EQ(m_view->UndoDepth(), 1u);
}

TEST_F(GridDesignTest, ASelectionEndedInTheViewLoadsIntoTheOpenCellSettings) {
    m_control->SetPropA("CELL[3,2,3,2].TEXT", "Bid");
    // Another window is active when the designer right-clicks the grid.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(WaitWithEvents([&other] { return other.isActiveWindow(); }, 2000));
    RightClickMenu(CellPoint(1, 1), "Grid Set...");
    QWidget* cellSet = ShownWindow("Grid Cell Set (ZelGridCtrl1)");
    ASSERT_NE(cellSet, nullptr);
    // It belongs to the designer's window, never to whichever window was active.
    EXPECT_EQ(cellSet->parentWidget(), &Window());
    other.close();

    // The designer goes back to the form and drags over cells there.
    ActivateDesigner();
    Drag(CellPoint(2, 3), CellPoint(4, 4));
    ASSERT_TRUE(m_grid->GetSafeHwnd()->hasFocus());
    QCoreApplication::sendPostedEvents();
    const auto area = [cellSet](int id) {
        auto* box = cellSet->findChild<QSpinBox*>(QString::number(id));
        return box ? box->value() : -1;
    };
    EXPECT_EQ(area(6116), 3);
    EXPECT_EQ(area(6118), 2);
    EXPECT_EQ(area(6120), 4);
    EXPECT_EQ(area(6122), 4);
    auto* text = cellSet->findChild<QLineEdit*>("6132");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Bid");

    // Working on in the dialog takes the focus from the grid; the selection stays for the dialog.
    cellSet->activateWindow();
    ASSERT_TRUE(WaitWithEvents([cellSet] { return cellSet->isActiveWindow(); }, 2000));
    EXPECT_FALSE(m_grid->GetSafeHwnd()->hasFocus());
    EXPECT_EQ(m_grid->GetSelectedCellRange(), CCellRange(2, 3, 4, 4));
    // Without the dialog the grid's selection ends with its focus.
    cellSet->close();
    QCoreApplication::sendPostedEvents();
    ActivateDesigner();
    Press(CellPoint(1, 1));
    Release(CellPoint(1, 1));
    ASSERT_TRUE(m_grid->GetSafeHwnd()->hasFocus());
    ASSERT_TRUE(m_grid->IsCellSelected(1, 1));
    Window().Palette().setFocus();
    EXPECT_EQ(m_grid->GetSelectedCount(), 0);
}

TEST_F(GridDesignTest, EditsInTheCellSettingsMarkTheFormModifiedAndUndo) {
    RightClickMenu(CellPoint(1, 1), "Grid Set...");
    QWidget* cellSet = ShownWindow("Grid Cell Set (ZelGridCtrl1)");
    ASSERT_NE(cellSet, nullptr);
    EXPECT_FALSE(m_view->IsModified());
    const size_t depth = m_view->UndoDepth();
    // The area of cell (1, 1): the start column last, whose change selects it.
    for (const int id : {6122, 6120, 6118, 6116}) {
        auto* box = cellSet->findChild<QSpinBox*>(QString::number(id));
        ASSERT_NE(box, nullptr);
        box->setValue(1);
    }
    auto* text = cellSet->findChild<QLineEdit*>("6132");
    ASSERT_NE(text, nullptr);
    text->setText("Ask");
    QTest::mouseClick(cellSet->findChild<QPushButton*>(QString::number(kCellSetChange)), Qt::LeftButton);
    EXPECT_EQ(Prop("CELL[1,1,1,1].TEXT"), "Ask");
    // The dialog's change is one the form asks about on closing, and one Undo takes back.
    EXPECT_TRUE(m_view->IsModified());
    EXPECT_EQ(m_view->UndoDepth(), depth + 1);
    cellSet->close();
    QCoreApplication::sendPostedEvents();
}

TEST_F(GridDesignTest, AVariableDraggedOntoACellIsBoundThereAndLoadPrevSetCarriesItsSettings) {
    using Values = std::map<std::string, std::string>;
    // What the cell binding dialog shows, then the user's edits and OK.
    const auto onDialog = [](Values& shown, const std::function<void(QWidget&)>& edit) {
        return std::make_unique<CAnswerWhenShown>([&shown, edit] {
            QWidget* dialog = ShownModal([](QWidget& shownModal) {
                return shownModal.windowTitle() == "GridCellSetEx [ ZelGridCtrl1 ]";
            });
            if (!dialog) return false;
            const std::pair<const char*, int> texts[] = {
                {"FormVar", 6354}, {"Format", 6355}, {"StartIndex", 6356}, {"EndIndex", 6357}, {"Inc", 6358}};
            for (const auto& [name, id] : texts)
                if (auto* field = dialog->findChild<QLineEdit*>(QString::number(id)))
                    shown[name] = field->text().toStdString();
            if (auto* align = dialog->findChild<QComboBox*>("6372"))
                shown["Align"] = std::to_string(align->currentIndex());
            if (auto* prevSet = dialog->findChild<QCheckBox*>("32777"))
                shown["PREVSET"] = prevSet->isChecked() ? "1" : "0";
            edit(*dialog);
            QTest::mouseClick(dialog->findChild<QPushButton*>("1"), Qt::LeftButton);
            return true;
        });
    };
    Values first;
    const auto firstAnswer = onDialog(first, [](QWidget& dialog) {
        for (const auto& [id, text] : {std::pair{6355, "FVAL(%.2f)"}, std::pair{6357, "9"}}) {
            auto* field = dialog.findChild<QLineEdit*>(QString::number(id));
            ASSERT_NE(field, nullptr);
            field->selectAll();
            QTest::keyClicks(field, text);
        }
        QTest::mouseClick(dialog.findChild<QPushButton*>("6370"), Qt::LeftButton); // the increase "2"
        dialog.findChild<QComboBox*>("6372")->setCurrentIndex(2);
        QTest::mouseClick(dialog.findChild<QCheckBox*>("32777"), Qt::LeftButton); // "Load PrevSet"
    });
    DropVariable("EXFORMVAR.NAME", CellPoint(2, 1));
    ASSERT_TRUE(firstAnswer->Wait()) << "the binding dialog was not shown";
    EXPECT_EQ(first["FormVar"], "EXFORMVAR.NAME");
    EXPECT_EQ(first["PREVSET"], "0");
    const Values written{{"FORMVAR", "EXFORMVAR.NAME"}, {"FORMAT", "FVAL(%.2f)"}, {"STARTIDX", "0"},
                         {"ENDIDX", "9"},              {"INC", "2"},             {"ALIGN", "2"}};
    for (const auto& [attribute, value] : written) EXPECT_EQ(Prop("CELL[1,2,1,2]." + attribute), value) << attribute;
    EXPECT_TRUE(m_view->IsModified());
    EXPECT_EQ(m_view->UndoDepth(), 1u);

    // The next drop starts from those values.
    Values next;
    const auto nextAnswer = onDialog(next, [](QWidget&) {});
    DropVariable("EXFORMVAR.RTCODE", CellPoint(3, 2));
    ASSERT_TRUE(nextAnswer->Wait()) << "the binding dialog was not shown";
    EXPECT_EQ(next, (Values{{"FormVar", "EXFORMVAR.RTCODE"}, {"Format", "FVAL(%.2f)"}, {"StartIndex", "0"},
                            {"EndIndex", "9"}, {"Inc", "2"}, {"Align", "2"}, {"PREVSET", "1"}}));
    EXPECT_EQ(Prop("CELL[2,3,2,3].FORMVAR"), "EXFORMVAR.RTCODE");
    EXPECT_EQ(Prop("CELL[2,3,2,3].ENDIDX"), "9");
}

} // namespace
