// The factory by name, the dialog base's property bag, runs and ownership, and the dialog font.
#include "DialogFixture.h"

#include "ZelCommon/UtilLib.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <array>

namespace {
// The 27 names in the factory's order; the built ones make a dialog.
struct DialogName {
    const char* name;
    bool built;
};
constexpr std::array<DialogName, 27> kRows{{
    {"UserToolBarDlg", true},     {"ZelPromptDlg", true},       {"HotKeyDlg", true},
    {"PrintDlg", true},           {"UserStateDlg", true},       {"ScreenLockDlg", true},
    {"MainViewDlg", true},        {"ZelPropertyDlg", true},     {"ChartProperty", true},
    {"AppendGraphDlg", true},     {"SysTradeSetDlg", true},     {"SysTradeWizardDlg", true},
    {"YAxisPropertyDlg", true},   {"XAxisPropertyDlg", true},   {"MiscSetChartDlg", true},
    {"CandlePatternDlg", true},   {"ChartOrderSetDlg", true},   {"TrendLineOrderSetDlg", true},
    {"FavoriteDlg", true},        {"ProcessingDlg", true},      {"ColumnItemSetDlg", true},
    {"ZelAccountDlg", true},      {"TickerSetDlg", true},       {"StockCodeSearch", true},
    {"FOCodeSearch", true},       {"NoticeDlg", true},          {"UpDownloader", true},
}};

// A dialog of a designer library: a label and OK/Cancel buttons, with a modeless run.
class ModelessDialog : public CZelDialog {
public:
    ModelessDialog() {
        label = new QLabel("label", this);
        ok = new QPushButton("OK", this);
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    }
    int DoModalessDlg(QWidget* owner) override { return CreateModeless(owner); }
    QLabel* label;
    QPushButton* ok;
};

QString FontText(const QWidget& widget) {
    return widget.font().family() + "," + QString::number(widget.font().pixelSize());
}
} // namespace

using DialogFactory = DialogTest;

TEST_F(DialogFactory, MakesTheBuiltNamesExactlyAndTakesEachBackUnderItsName) {
    for (const DialogName& row : kRows) {
        SCOPED_TRACE(row.name);
        IZelDialog* dialog = CreateZelDialog(row.name);
        EXPECT_EQ(dialog != nullptr, row.built);
        // ASan sees a double or missing delete here.
        DestroyZelDialog(row.name, dialog);
    }
    for (const char* name : {"zelpromptdlg", "ZELPROMPTDLG", "ZelPromptDlg ", "", "NoSuchDlg"})
        EXPECT_EQ(CreateZelDialog(name), nullptr) << name;
    EXPECT_EQ(CreateZelDialog(nullptr), nullptr);
}

TEST_F(DialogFactory, GivingBackUnderAnUnknownNameOrNullDoesNothing) {
    IZelDialog* dialog = CreateZelDialog("ZelPromptDlg");
    ASSERT_NE(dialog, nullptr);
    QPointer<QWidget> alive = dynamic_cast<QWidget*>(dialog);
    DestroyZelDialog("NoSuchDlg", dialog);
    DestroyZelDialog(nullptr, dialog);
    DestroyZelDialog("zelpromptdlg", dialog);
    DestroyZelDialog("ZelPromptDlg", nullptr);
    EXPECT_FALSE(alive.isNull());
    // Any factory name takes any dialog back.
    DestroyZelDialog("NoticeDlg", dialog);
    EXPECT_TRUE(alive.isNull());
}

using DialogBase = DialogTest;

TEST_F(DialogBase, UnknownKeysChangeNothingAndAModalRunHasAWindowOnlyWhileItRuns) {
    ModelessDialog dialog;
    std::string value = "kept";
    EXPECT_EQ(dialog.SetValueString("TITLE", "x"), 0);
    EXPECT_EQ(dialog.GetValueString("TITLE", value), 0);
    EXPECT_EQ(value, "kept");
    dialog.SetValuePtr("FORM", &value);
    EXPECT_EQ(dialog.GetValuePtr("FORM"), nullptr);
    long number = -7;
    dialog.SetValueLong("COLS", 3);
    EXPECT_EQ(dialog.GetValueLong("COLS", number), 0);
    EXPECT_EQ(dialog.SetValueDouble("COLS", 4), 0);
    EXPECT_EQ(dialog.GetValueDouble("COLS", number), 0);
    EXPECT_EQ(number, -7);
    EXPECT_EQ(dialog.Init(&value), 0);
    EXPECT_EQ(dialog.Exit(&value), 0);
    dialog.Destroy();
    EXPECT_EQ(dialog.AsCDialog(), nullptr);
    EXPECT_EQ(dialog.GetHwnd(), nullptr);

    QWidget* during = nullptr;
    EXPECT_EQ(RunModal(dialog,
                       [&](QWidget& window) {
                           during = dialog.GetHwnd();
                           QTest::keyClick(&window, Qt::Key_Escape);
                       }),
              CZelDialog::kCancel);
    EXPECT_EQ(during, &dialog);
    EXPECT_EQ(RunModal(dialog, [&](QWidget&) { dialog.ok->click(); }), CZelDialog::kOK);
    EXPECT_EQ(dialog.AsCDialog(), nullptr);
    EXPECT_EQ(dialog.GetHwnd(), nullptr);
}

TEST_F(DialogBase, ADialogWithoutAModelessRunAnswersMinusOneAndMakesNoWindow) {
    for (const char* name : {"ZelPromptDlg", "PrintDlg", "ColumnItemSetDlg"}) {
        SCOPED_TRACE(name);
        Dialog dialog = Make(name);
        QWidget owner;
        EXPECT_EQ(dialog->DoModalessDlg(&owner), -1);
        // The prompt has a window of its own through Create (below); the others have none.
        if (name != std::string("ZelPromptDlg")) EXPECT_EQ(dialog->Create(&owner), 0);
        EXPECT_EQ(dialog->AsCDialog(), nullptr);
        EXPECT_TRUE(owner.findChildren<QDialog*>().isEmpty());
    }
}

// The dialogs that can be shown without a modal run make their window under the parent with
// Create; a prompt made that way closes and deletes itself on OK.
TEST_F(DialogBase, CreateMakesTheWindowOfTheDialogsThatCanBeShownModeless) {
    for (const char* name : {"ZelPromptDlg", "NoticeDlg", "ProcessingDlg", "UpDownloader"}) {
        SCOPED_TRACE(name);
        QWidget owner;
        IZelDialog* dialog = CreateZelDialog(name);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetHwnd(), nullptr);
        EXPECT_EQ(dialog->Create(&owner), 1);
        QWidget* window = dialog->GetHwnd();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window, dialog->AsCDialog());
        EXPECT_EQ(window->parentWidget(), &owner);
        DestroyZelDialog(name, dialog);
    }
    QWidget owner;
    IZelDialog* prompt = CreateZelDialog("ZelPromptDlg");
    ASSERT_EQ(prompt->Create(&owner), 1);
    QPointer<QWidget> alive = prompt->GetHwnd();
    alive->show();
    QTest::keyClick(alive.data(), Qt::Key_Return);
    RunEvents();
    EXPECT_TRUE(alive.isNull());
}

TEST_F(DialogBase, ASecondModalRunIsRefusedWhileEventsKeepFlowing) {
    ModelessDialog dialog;
    int inner = -1;
    bool timerRan = false;
    const int result = RunModal(dialog, [&](QWidget&) {
        inner = dialog.DoModalDlg();
        // A timer started inside the run fires: the loop delivers events.
        QTimer::singleShot(10, [&] {
            timerRan = true;
            dialog.ok->click();
        });
    });
    EXPECT_EQ(inner, 0);
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(result, CZelDialog::kOK);
}

TEST_F(DialogBase, AModelessDialogIsGoneOnceItsWindowIsClosed) {
    using Close = std::function<void(ModelessDialog&)>;
    const std::pair<const char*, Close> closes[] = {
        {"OK", [](ModelessDialog& d) { d.ok->click(); }},
        {"Escape", [](ModelessDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](ModelessDialog& d) { d.close(); }},
    };
    for (const auto& [how, close] : closes) {
        SCOPED_TRACE(how);
        QWidget owner;
        auto* dialog = new ModelessDialog;
        QPointer<ModelessDialog> alive = dialog;
        dialog->DoModalessDlg(&owner);
        ASSERT_EQ(dialog->AsCDialog(), dialog);
        dialog->show();
        close(*dialog);
        RunEvents();
        EXPECT_TRUE(alive.isNull());
    }
}

TEST_F(DialogBase, ADialogOpenedOverATopmostWindowIsTopmost) {
    QWidget topmost;
    topmost.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    topmost.show();
    QApplication::setActiveWindow(&topmost);
    ASSERT_EQ(QApplication::activeWindow(), &topmost);
    Dialog prompt = Make("ZelPromptDlg");
    bool onTop = false;
    RunModal(*prompt, [&](QWidget& window) {
        onTop = window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    EXPECT_TRUE(onTop);

    QWidget plain;
    plain.show();
    QApplication::setActiveWindow(&plain);
    Dialog other = Make("ZelPromptDlg");
    RunModal(*other, [&](QWidget& window) {
        onTop = window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    EXPECT_FALSE(onTop);
}

using DialogFont = DialogTest;

TEST_F(DialogFont, TheLastFontOfTheFileWinsAndEmptyOrMissingGivesTheDefault) {
    const std::string file = "Data/ZelDialogFont.xml";
    const std::string fallback = CUtilLib::UTF8toANSI("新細明體,0,-13,400,0,0,0");
    const std::pair<const char*, std::string> cases[] = {
        {"<ROOT><FONT>Arial,0,-12,400,0,0,0</FONT><font>Verdana,0,-15,700,0,0,0</font></ROOT>",
         "Verdana,0,-15,700,0,0,0"},
        {"<ROOT><FONT>Arial,0,-12,400,0,0,0</FONT><FONT></FONT></ROOT>", fallback},
        {"<ROOT><SIZE>12</SIZE></ROOT>", fallback},
        {"<ROOT><FONT>broken", fallback},
        {nullptr, fallback},
    };
    for (const auto& [xml, expected] : cases) {
        SCOPED_TRACE(xml ? xml : "no file");
        std::filesystem::remove(m_root.path() / file);
        if (xml) m_root.Write(file, xml);
        CZelDialog::ResetDefaultFont();
        EXPECT_EQ(CZelDialog::DefaultFont(), expected);
    }
}

TEST_F(DialogFont, ReadOncePerProcessAndSetOnEveryControl) {
    m_root.Write("Data/ZelDialogFont.xml", "<ROOT><FONT>Verdana,0,-15,400,0,0,0</FONT></ROOT>");
    ModelessDialog first;
    first.DoModalessDlg(nullptr);
    EXPECT_EQ(FontText(*first.label), "Verdana,15");
    EXPECT_EQ(FontText(*first.ok), "Verdana,15");

    m_root.Write("Data/ZelDialogFont.xml", "<ROOT><FONT>Arial,0,-20,400,0,0,0</FONT></ROOT>");
    ModelessDialog second;
    second.DoModalessDlg(nullptr);
    EXPECT_EQ(FontText(*second.label), "Verdana,15");
}

TEST_F(DialogFont, TheDefaultFaceIsACjkFont) {
    ModelessDialog dialog;
    dialog.DoModalessDlg(nullptr);
    EXPECT_EQ(dialog.label->font().pixelSize(), 13);
    const QString family = QFontInfo(dialog.label->font()).family();
    EXPECT_TRUE(family.contains("UMing") || family.contains("CJK")) << family.toStdString();
}
