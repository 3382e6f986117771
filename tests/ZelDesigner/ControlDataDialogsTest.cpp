// The control data dialogs opened in the designer as its user opens them: the property list's
// set-dialog buttons of a combo, an account combo, a tree and a tab control, and the tab
// control's "Setting TabSelItem" in its design menu.
#include "DesignerFixture.h"

#include "PropertyPanel.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class ControlDataDialogsTest : public DesignerTree {
protected:
    // Presses the set-dialog button of a property of the control shown; the title of the dialog
    // that came up (then cancelled, or closed when it has no Cancel).
    std::string PressSetButton(CDesignView* view, const std::string& control, const QString& property) {
        CPropertyPanel& panel = Window().Properties();
        panel.ShowControl(view, control);
        const QList<QTableWidgetItem*> rows = panel.findItems(property, Qt::MatchExactly);
        if (rows.size() != 1) return "no row " + property.toStdString();
        auto* button = qobject_cast<QPushButton*>(panel.cellWidget(rows.front()->row(), 1));
        if (!button) return "no button " + property.toStdString();
        std::string title;
        QTimer::singleShot(0, [&title] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            title = dialog->windowTitle().toStdString();
            SaveGalleryWidget(QStringLiteral("Designer_") + dialog->windowTitle().replace(' ', '_'), *dialog);
            auto* end = dialog->findChild<QPushButton*>("2");
            if (!end) end = dialog->findChild<QPushButton*>("1");
            if (end) end->click();
        });
        button->click();
        return title;
    }
};

TEST_F(ControlDataDialogsTest, EachDataPropertyButtonOpensItsDialogOnTheControl) {
    CDesignView* view = Window().NewForm();
    ASSERT_NE(view, nullptr);
    Window().show();
    CZelFormEdit* form = view->Form();
    form->CreateNewControl("ZelCombo", CRect{10, 10, 150, 34});
    form->CreateNewControl("ZelAccountCtrl", CRect{10, 40, 200, 64});
    form->CreateNewControl("ZelTreeCtrl", CRect{10, 70, 200, 200});
    form->CreateNewControl("ZelTabCtrl", CRect{220, 10, 500, 200});
    ASSERT_NE(form->GetControl("ZelTabCtrl1"), nullptr);
    form->GetControl("ZelTabCtrl1")->SetPropA("ITEM", "One^Two");
    EXPECT_EQ(PressSetButton(view, "ZelCombo1", "DATASET"), "Combo Input Data Set");
    EXPECT_EQ(PressSetButton(view, "ZelAccountCtrl1", "DATASET"), "Account Combo Data Set");
    EXPECT_EQ(PressSetButton(view, "ZelTreeCtrl1", "ITEMSET"), "TreeCtrl Item set");
    EXPECT_EQ(PressSetButton(view, "ZelTabCtrl1", "CTRLLIST"), "ZelTabCtrl Control List Setting");
}

TEST_F(ControlDataDialogsTest, SettingTabSelItemInTheTabControlsMenuOpensTheTitleDialog) {
    CDesignView* view = Window().NewForm();
    ASSERT_NE(view, nullptr);
    view->Form()->CreateNewControl("ZelTabCtrl", CRect{100, 100, 400, 300});
    IZelControl* tab = view->Form()->GetControl("ZelTabCtrl1");
    ASSERT_NE(tab, nullptr);
    tab->SetPropA("ITEM", "One^Two");
    Window().show();
    QCoreApplication::processEvents();
    QStringList offered;
    CAnswerWhenShown menu(PickInMenu(offered, "Setting TabSelItem"));
    // The title dialog comes up once the menu has closed; it ends with Close only.
    std::string title;
    CAnswerWhenShown answer([&title] {
        QWidget* dialog = ShownModal();
        auto* close = dialog ? dialog->findChild<QPushButton*>("1") : nullptr;
        if (!close) return false;
        title = dialog->windowTitle().toStdString();
        close->click();
        return true;
    });
    // On the tab strip: the tab control's window is its strip.
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, QPoint(200, 108));
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, QPoint(200, 108));
    ASSERT_TRUE(menu.Wait()) << "no menu at the right click";
    ASSERT_TRUE(answer.Wait()) << offered.join("|").toStdString();
    EXPECT_EQ(title, "Tab SelItem Setting") << offered.join("|").toStdString();
}

} // namespace
