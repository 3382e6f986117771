// The main window's dialog bar: the frame's bar singleton docks a form dialog in the UI shell's
// bar window, which takes the form's size.
#include "FormDlgFixture.h"
#include "ZelUI/ZelUIWrappers.h"

#include <QMainWindow>
#include <QPointer>

namespace {

TEST_F(FormDlgTest, DialogBarTakesTheFormsSizeAndHoldsTheDialogAtFourOne) {
    QMainWindow main;
    main.setCentralWidget(new QWidget);
    main.centralWidget()->setMinimumSize(320, 60);
    auto* bar = new ZelUIFormDlgBar;
    ASSERT_TRUE(bar->Create(&main, 1));
    main.show();

    EXPECT_EQ(m_frame->OpenZelFormDlgBar(bar, FormPath("Order.xml"), 0), 0);
    IZelFormDlgBar* dlgBar = m_frame->GetZelFormDlgBar(0);
    ASSERT_NE(dlgBar, nullptr);
    IZelFormDlg* dialog = dlgBar->GetFormDlg();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(m_frame->GetDlgBarForm(0), dialog->GetForm());
    ASSERT_NE(dialog->GetForm(), nullptr);

    // The bar is the form's size plus its own margins; the dialog is a child at (4, 1).
    EXPECT_EQ(bar->GetHorzSize().cx, 308);
    EXPECT_EQ(bar->GetHorzSize().cy, 122);
    QWidget* window = dialog->GetSafeHwnd();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isWindow());
    EXPECT_EQ(window->parentWidget(), bar->GetFormHost());
    EXPECT_EQ(window->geometry(), QRect(4, 1, 300, 120));
    EXPECT_TRUE(window->isVisible());
    QApplication::processEvents();
    SaveGalleryWidget("FormDlgBar", *bar);

    // Escape belongs to the main window here: the bar's form stays.
    int closings = 0;
    ScriptHandlers()["OnClosing"] = [&](IZelForm*, const std::string&) { ++closings; };
    QWidget* edit = dialog->GetForm()->GetControl("ZelEdit3")->GetHwnd();
    edit->setFocus();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(edit, &escape);
    EXPECT_EQ(closings, 0);
    EXPECT_EQ(dialog->GetSafeHwnd(), window);
    EXPECT_TRUE(window->isVisible());

    // A redraw of the bar reaches its form; closing gives the dialog back to the frame.
    dlgBar->RedrawEx();
    QPointer<QWidget> alive(window);
    dlgBar->Close();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(dlgBar->GetForm(), nullptr);
    EXPECT_EQ(m_frame->GetDlgBarForm(0), nullptr);
}

TEST_F(FormDlgTest, DialogBarOutlivedByItsWindowForgetsTheDialog) {
    auto main = std::make_unique<QMainWindow>();
    auto* bar = new ZelUIFormDlgBar;
    ASSERT_TRUE(bar->Create(main.get(), 1));
    m_frame->OpenZelFormDlgBar(bar, FormPath("Plain.xml"), 0);
    IZelFormDlgBar* dlgBar = m_frame->GetZelFormDlgBar(0);
    ASSERT_NE(dlgBar->GetFormDlg(), nullptr);
    main.reset(); // the main window goes first and takes the bar's dialog along
    EXPECT_EQ(dlgBar->GetFormDlg(), nullptr);
    EXPECT_EQ(dlgBar->GetForm(), nullptr);
    dlgBar->RedrawEx();
    dlgBar->Close();
}

} // namespace
