// Mouse editing in layout mode, driven with pointer presses, moves and releases on the design
// view as a user makes them.

#include "AnswerWhenShown.h"
#include "FormEditFixture.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

class FormEditMouseTest : public FormEditTest {
protected:
    // Three buttons in a row, nothing selected, on a shown design view.
    CZelFormEdit& MakeRow() {
        CZelFormEdit& form = MakeForm();
        form.SetPropA("RECT", "0,0,600,400");
        form.InitTracker();
        for (int i = 0; i < 3; ++i)
            form.CreateNewControl("ZelButton", CRect{20 + 100 * i, 20, 100 + 100 * i, 50});
        form.DeSelectAll();
        m_view->show();
        m_view->messages.clear();
        return form;
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mousePress(m_view.get(), Qt::LeftButton, modifiers, from);
        QTest::mouseMove(m_view.get(), (from + to) / 2);
        QTest::mouseMove(m_view.get(), to);
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, modifiers, to);
        QCoreApplication::processEvents();
    }
    void Click(QPoint at, Qt::KeyboardModifiers modifiers = {}) { Drag(at, at, modifiers); }
    std::vector<IZelControl*> Selection(CZelFormEdit& form) { return *form.GetSelectedControls(); }
};

TEST_F(FormEditMouseTest, AClickSelectsAloneAndADragOnTheSelectionMovesItAfterOneSnapshot) {
    CZelFormEdit& form = MakeRow();
    IZelControl* a = form.GetControl("ZelButton1");
    IZelControl* b = form.GetControl("ZelButton2");
    IZelControl* c = form.GetControl("ZelButton3");

    // A press dragged on an unselected control only selects it.
    Drag({60, 35}, {90, 55});
    EXPECT_EQ(Selection(form), std::vector<IZelControl*>{a});
    EXPECT_EQ(Prop(a, "RECT"), "20,20,100,50");
    EXPECT_EQ(form.GetCurrentControl(), a);
    EXPECT_EQ(m_view->messages, std::vector<std::string>{"selected:ZelButton1"});

    // Ctrl-click adds b and c; c is the primary, shown with handles.
    Click({160, 35}, Qt::ControlModifier);
    Click({260, 35}, Qt::ControlModifier);
    EXPECT_EQ(Selection(form), (std::vector<IZelControl*>{a, b, c}));
    EXPECT_EQ(c->getTracker()->m_nStyle, CControlTracker::kPrimaryStyle);
    EXPECT_EQ(b->getTracker()->m_nStyle, CControlTracker::kSecondaryStyle);
    EXPECT_EQ(m_view->messages.back(), "selected:");

    // A drag on a selected one moves all three by one offset; the snapshot sees them unmoved.
    m_view->messages.clear();
    std::vector<std::string> atSnapshot;
    m_view->onPush = [&] {
        for (IZelControl* control : {a, b, c})
            atSnapshot.push_back(Prop(control, "RECT"));
    };
    Drag({160, 35}, {170, 75});
    EXPECT_EQ(atSnapshot, (std::vector<std::string>{"20,20,100,50", "120,20,200,50", "220,20,300,50"}));
    EXPECT_EQ(Prop(a, "RECT"), "30,60,110,90");
    EXPECT_EQ(Prop(b, "RECT"), "130,60,210,90");
    EXPECT_EQ(Prop(c, "RECT"), "230,60,310,90");
    EXPECT_EQ(m_view->messages, (std::vector<std::string>{"push", "selected:"}));

    // A click on a selected control moves nothing and asks for no snapshot.
    m_view->messages.clear();
    Click({170, 75});
    EXPECT_EQ(m_view->messages, std::vector<std::string>{"selected:"});
    EXPECT_EQ(Prop(b, "RECT"), "130,60,210,90");

    // Ctrl-click on a selected control takes it out.
    Click({70, 75}, Qt::ControlModifier);
    EXPECT_EQ(Selection(form), (std::vector<IZelControl*>{b, c}));
    EXPECT_FALSE(a->isSelected());
}

TEST_F(FormEditMouseTest, ShiftClickMakesAControlPrimaryAndModifiersOnEmptySpaceKeepTheSelection) {
    CZelFormEdit& form = MakeRow();
    IZelControl* a = form.GetControl("ZelButton1");
    IZelControl* b = form.GetControl("ZelButton2");
    Click({60, 35});
    Click({160, 35}, Qt::ShiftModifier);
    Click({60, 35}, Qt::ShiftModifier);
    EXPECT_EQ(Selection(form), (std::vector<IZelControl*>{b, a}));
    EXPECT_EQ(a->getTracker()->m_nStyle, CControlTracker::kPrimaryStyle);
    EXPECT_EQ(b->getTracker()->m_nStyle, CControlTracker::kSecondaryStyle);

    for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier}) {
        Drag({400, 300}, {10, 10}, modifier);
        EXPECT_EQ(Selection(form), (std::vector<IZelControl*>{b, a}));
    }
    // A plain press there empties it.
    Click({400, 300});
    EXPECT_TRUE(Selection(form).empty());
    EXPECT_EQ(form.GetCurrentControl(), a); // only a click with one selected control sets it
}

TEST_F(FormEditMouseTest, ARubberBandSelectsOnlyWhatItWhollyEncloses) {
    CZelFormEdit& form = MakeRow();
    // From below-right up-left, round the first two buttons and through the third.
    Drag({250, 80}, {10, 10});
    EXPECT_EQ(Selection(form), (std::vector<IZelControl*>{form.GetControl("ZelButton1"), form.GetControl("ZelButton2")}));
    EXPECT_FALSE(form.GetControl("ZelButton3")->isSelected());
    EXPECT_EQ(m_view->messages.back(), "selected:");
}

TEST_F(FormEditMouseTest, HiddenControlsAreMissedAndTheEarlierOfTwoOverlappingIsHit) {
    CZelFormEdit& form = MakeRow();
    IZelControl* a = form.GetControl("ZelButton1");
    IZelControl* b = form.GetControl("ZelButton2");
    b->SetPropA("RECT", "40,20,120,50");
    form.GetControlTracker().RemoveControl(b);
    form.GetControlTracker().AddControl(b);
    Click({80, 35});
    EXPECT_EQ(Selection(form), std::vector<IZelControl*>{a});
    form.ChangeTrackerOrder(0, b);
    Click({80, 35});
    EXPECT_EQ(Selection(form), std::vector<IZelControl*>{b});

    b->SetPropA("SHOW", "0");
    a->SetPropA("SHOW", "0");
    Click({80, 35});
    EXPECT_TRUE(Selection(form).empty());
}

TEST_F(FormEditMouseTest, AHandleResizesThePrimaryControlAfterOneSnapshot) {
    CZelFormEdit& form = MakeRow();
    IZelControl* a = form.GetControl("ZelButton1");
    Click({60, 35});
    m_view->messages.clear();
    std::string atSnapshot;
    m_view->onPush = [&] { atSnapshot = Prop(a, "RECT"); };
    // The bottom-right handle lies just outside the corner.
    Drag({102, 52}, {132, 72});
    EXPECT_EQ(atSnapshot, "20,20,100,50");
    EXPECT_EQ(Prop(a, "RECT"), "20,20,130,70");
    // The left edge's handle, dragged past the right edge, keeps a pixel of width.
    Drag({17, 43}, {400, 43});
    EXPECT_EQ(Prop(a, "RECT"), "129,20,130,70");
    EXPECT_EQ(std::count(m_view->messages.begin(), m_view->messages.end(), "push"), 2);
}

TEST_F(FormEditMouseTest, AnEscapeDuringADragPutsEverythingBackAndWritesNothing) {
    CZelFormEdit& form = MakeRow();
    IZelControl* a = form.GetControl("ZelButton1");
    Click({60, 35});
    m_view->messages.clear();
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, {60, 35});
    QTest::mouseMove(m_view.get(), {160, 135});
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, {160, 135});
    QCoreApplication::processEvents();
    EXPECT_EQ(Prop(a, "RECT"), "20,20,100,50");
    EXPECT_EQ(a->getTracker()->m_rect, (CRect{20, 20, 100, 50}));
    EXPECT_EQ(std::count(m_view->messages.begin(), m_view->messages.end(), "push"), 0);
}

TEST_F(FormEditMouseTest, TheFormsRightAndBottomResizeItAndItsTopAndLeftDoNothing) {
    CZelFormEdit& form = MakeRow();
    struct Case {
        QPoint from, to;
        const char* rect;
    };
    for (const Case& c : {Case{{602, 200}, {622, 210}, "0,0,620,400"}, Case{{300, 402}, {310, 412}, "0,0,620,410"},
                          Case{{622, 412}, {632, 432}, "0,0,630,430"}}) {
        m_view->messages.clear();
        Drag(c.from, c.to);
        EXPECT_EQ(Prop(&form, "RECT"), c.rect);
        EXPECT_EQ(m_view->messages, (std::vector<std::string>{"push", "changed"}));
    }
    // Inside the form along its top edge the press is no resize (it starts a rubber band).
    m_view->messages.clear();
    Drag({300, 1}, {300, 30});
    EXPECT_EQ(Prop(&form, "RECT"), "0,0,630,430");
    EXPECT_EQ(std::count(m_view->messages.begin(), m_view->messages.end(), "push"), 0);
}

TEST_F(FormEditMouseTest, GalleryShowsASelectionAndARubberBand) {
    MakeRow();
    m_view->resize(640, 440);
    Click({60, 35});
    Click({260, 35}, Qt::ShiftModifier);
    SaveGalleryImage("FormEdit_Selection", m_view->grab().toImage());
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, {10, 120});
    QTest::mouseMove(m_view.get(), {200, 200});
    const QImage band = m_view->grab().toImage();
    SaveGalleryImage("FormEdit_RubberBand", band);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, {200, 200});
    // The band's dotted top edge is drawn while it is dragged and gone after the release.
    const auto marked = [](const QImage& image) {
        int dark = 0;
        for (int x = 20; x < 190; ++x)
            dark += image.pixelColor(x, 120).lightness() < 60;
        return dark;
    };
    EXPECT_GT(marked(band), 40);
    EXPECT_EQ(marked(m_view->grab().toImage()), 0);
}

TEST_F(FormEditMouseTest, ThePointerShowsWhatAPressWouldGrab) {
    CZelFormEdit& form = MakeRow();
    Click({60, 35});
    struct Case {
        QPoint at;
        Qt::CursorShape shape;
    };
    // The selected control's handles and middle, an unselected control, the form's edges, space.
    for (const Case& c : {Case{{102, 52}, Qt::SizeFDiagCursor}, Case{{17, 35}, Qt::SizeHorCursor},
                          Case{{60, 17}, Qt::SizeVerCursor}, Case{{60, 35}, Qt::SizeAllCursor},
                          Case{{160, 35}, Qt::SizeAllCursor}, Case{{602, 200}, Qt::SizeHorCursor},
                          Case{{300, 402}, Qt::SizeVerCursor}, Case{{602, 402}, Qt::SizeFDiagCursor},
                          Case{{300, 200}, Qt::ArrowCursor}, Case{{300, 1}, Qt::ArrowCursor}}) {
        QTest::mouseMove(m_view.get(), c.at);
        QCoreApplication::processEvents();
        EXPECT_EQ(m_view->cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }
    // Hidden controls give no shape.
    form.GetControl("ZelButton2")->SetPropA("SHOW", "0");
    QTest::mouseMove(m_view.get(), {160, 35});
    EXPECT_EQ(m_view->cursor().shape(), Qt::ArrowCursor);
}

// Right clicks in layout mode: the design-time menu of the control under the pointer.
class FormEditMenuTest : public FormEditMouseTest {
protected:
    // Runs once the next popup menu is up: what it offers, then the action to pick (null
    // closes it unpicked).
    void OnMenu(std::function<QAction*(QMenu&)> pick) {
        m_menu = std::make_unique<CAnswerWhenShown>([this, pick] {
            QMenu* menu = ShownMenu();
            if (!menu) return false;
            m_menuShown = true;
            for (QAction* action : menu->actions())
                if (!action->isSeparator()) m_offered.push_back(action->text().toStdString());
            // Picked with the mouse, as a user picks it; Escape closes it unpicked.
            if (QAction* action = pick(*menu))
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            else
                QTest::keyClick(menu, Qt::Key_Escape);
            return true;
        });
    }
    // A right click that opens a menu, handled by the last OnMenu.
    void RightClick(QPoint at) {
        QTest::mouseClick(m_view.get(), Qt::RightButton, {}, at);
        EXPECT_TRUE(m_menu->Wait()) << "no menu at the right click";
    }
    static QAction* Named(QMenu& menu, const char* text) {
        for (QAction* action : menu.actions())
            if (action->text() == QString::fromUtf8(text)) return action;
        return nullptr;
    }
    bool m_menuShown = false;
    std::vector<std::string> m_offered;
    std::unique_ptr<CAnswerWhenShown> m_menu;
};

TEST_F(FormEditMenuTest, ATabControlsPageItemReachesItWithoutTheControlBase) {
    CZelFormEdit& form = MakeRow();
    form.CreateNewControl("ZelTabCtrl", CRect{20, 100, 300, 250});
    IZelControl* tab = form.GetControl("ZelTabCtrl1");
    ASSERT_NE(tab, nullptr);
    tab->SetPropA("ITEM", "One^Two^Three");
    OnMenu([](QMenu& menu) {
        SaveGalleryWidget("FormEdit_RightClickMenu", menu);
        return Named(menu, "Two");
    });
    // The tab control's window is its row of tabs.
    RightClick({150, 105});
    EXPECT_TRUE(m_menuShown);
    EXPECT_EQ(m_offered, (std::vector<std::string>{"Paste Into Tab", "Setting TabSelItem", "One", "Two", "Three"}));
    EXPECT_EQ(Prop(tab, "CURSEL"), "1");

    // A closed menu changes nothing.
    OnMenu([](QMenu&) { return nullptr; });
    RightClick({150, 105});
    EXPECT_EQ(Prop(tab, "CURSEL"), "1");
}

TEST_F(FormEditMenuTest, NoDesignTimeItemShowsNoMenu) {
    CZelFormEdit& form = MakeRow();
    OnMenu([](QMenu&) { return nullptr; });
    for (QPoint at : {QPoint{60, 35}, QPoint{300, 200}}) {
        zel::MSG message;
        message.message = zel::WM_RBUTTONUP;
        const QPoint global = m_view->mapToGlobal(at);
        message.pt = {global.x(), global.y()};
        message.lParam = at.x() | (at.y() << 16);
        EXPECT_EQ(form.InRButtonMenu(message), 0);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(m_menuShown);
}

} // namespace
