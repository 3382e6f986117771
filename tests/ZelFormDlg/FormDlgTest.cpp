// Form dialogs made through the frame as the script API makes them: style words, the modal loop
// with its arguments, the close protocol, modeless dialogs, keys and the messages of Create and
// RunGlobalMessage.
#include "FormDlgFixture.h"
#include "FormDlgStyle.h"
#include "IZelControl.h"
#include "ZelCommon/text/QtText.h"
#include "ZelCommon/UtilLib.h"
#include "ZelUI/captions/MainCaption.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>

#include <dlfcn.h>
#include <functional>
#include <utility>

std::map<std::string, ScriptHandler>& ScriptHandlers() {
    static std::map<std::string, ScriptHandler> handlers;
    return handlers;
}
std::vector<std::string>& TestLog() {
    static auto* log = new std::vector<std::string>; // test libraries may log while unloading
    return *log;
}
extern "C" __attribute__((visibility("default"))) int
ZelFormDlgTestScript(IZelForm* form, const char* function, const char* arguments) {
    TestLog().push_back(std::string("script ") + function + "(" + arguments + ")");
    auto handler = ScriptHandlers().find(function);
    if (handler != ScriptHandlers().end()) handler->second(form, arguments);
    return 0;
}
extern "C" __attribute__((visibility("default"))) void ZelFormDlgTestLog(const char* event) {
    TestLog().emplace_back(event);
}

namespace {

using Texts = std::vector<std::string>;

TEST(FormDlgStyleWords, GiveTheDesignedBitsAndWindowFlags) {
    struct Case {
        Texts words;
        uint32_t style;
        bool thin;
    } cases[] = {
        {{}, 0x00C80880, false},
        {{"DLG_POPUP", " dlg_center "}, 0x80000800, false},
        {{"DLG_CAPTION"}, 0x00C80800, false},
        {{"DLG_MORDALFRAME"}, 0x00C00880, false},
        {{"DLG_NOTITLE"}, 0x00000880, false},
        {{"DLG_CHILD", "DLG_OVERLAPPED"}, 0x40000000, false},
        {{"DLG_THIN"}, 0x00000800, true},
        {{"DLG_UNKNOWN", ""}, 0, false},
    };
    for (const Case& c : cases) {
        bool thin = false;
        EXPECT_EQ(formdlg::StyleOfWords(c.words, thin), c.style) << ::testing::PrintToString(c.words);
        EXPECT_EQ(thin, c.thin) << ::testing::PrintToString(c.words);
    }
    const Qt::WindowFlags captioned = formdlg::WindowFlagsOf(formdlg::kDialogTemplateStyle | 0x00C80880);
    EXPECT_TRUE(captioned.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(captioned.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(captioned.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(
        formdlg::WindowFlagsOf(formdlg::kDialogTemplateStyle | 0x80000800).testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(formdlg::WindowFlagsOf(formdlg::kBarTemplateStyle), Qt::Widget);
}

// The dialog's form control of a name.
IZelControl* Control(IZelFormDlg* dialog, const char* name) {
    return dialog->GetForm() ? dialog->GetForm()->GetControl(name) : nullptr;
}

TEST_F(FormDlgTest, ModalDialogRunsItsOwnLoopAndHandsBackTheScriptsOutArguments) {
    IZelFormDlg* dialog = m_frame->CreateZelFormDlg();
    ASSERT_NE(dialog, nullptr);
    const Texts in{"2330", "100"}, styles{};
    ASSERT_EQ(dialog->Create(FormPath("Order.xml"), CUtilLib::UTF8toANSI("委託確認"), m_frame, &in, &styles),
              1);
    EXPECT_EQ(dialog->GetForm()->GetZelFormDlg(), dialog);

    // What the script API's GetDialogInArgs and CloseDialog do from the form's script.
    Texts seenIn;
    ScriptHandlers()["OnLoad"] = [&](IZelForm* form, const std::string&) {
        seenIn = form->GetZelFormDlg()->GetInArgs();
    };
    ScriptHandlers()["OnOk"] = [](IZelForm* form, const std::string&) {
        const Texts out{"OK", "2330"};
        form->GetZelFormDlg()->SetOutArgs(&out);
        form->GetZelFormDlg()->CloseDialog(7);
    };

    // Timers and posted messages keep flowing while the dialog is up: OK is clicked from the
    // timer's third tick, so the dialog closes only if its loop runs the timer.
    int ticks = 0, posted = 0;
    std::function<void()> clickOk;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks >= 3 && clickOk) std::exchange(clickOk, nullptr)();
    });
    timer.start(5);
    CMsgWindow target([&](const CMsg&) -> int64_t { return ++posted; });

    int secondRun = 0;
    QWidget* window = nullptr;
    QSize size;
    QString title;
    Later([&] {
        window = dialog->GetSafeHwnd();
        ASSERT_NE(window, nullptr);
        CWinMsg::PostMessage(target.GetHwnd(), 2000);
        secondRun = dialog->DoModal(nullptr);
        size = window->size();
        title = window->windowTitle();
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTitleHint));
        SaveGalleryWidget("FormDlgModal", *window);
        clickOk = [&] {
            IZelControl* button = Control(dialog, "BtnOk");
            ASSERT_NE(button, nullptr) << ::testing::PrintToString(PromptTexts());
            auto* ok = qobject_cast<QAbstractButton*>(button->GetHwnd());
            ASSERT_NE(ok, nullptr);
            ok->click();
        };
    });
    Texts out{"stale"};
    EXPECT_EQ(dialog->DoModal(&out), 7);

    EXPECT_EQ(out, (Texts{"OK", "2330"}));
    EXPECT_EQ(seenIn, in);
    EXPECT_EQ(secondRun, -1);
    EXPECT_EQ(size, QSize(300, 120));
    EXPECT_EQ(title, QString::fromUtf8("委託確認"));
    EXPECT_EQ(posted, 1);
    // The window went and took the form with it; the owner destroys the dialog.
    EXPECT_EQ(dialog->GetSafeHwnd(), nullptr);
    EXPECT_EQ(dialog->GetForm(), nullptr);
    m_frame->DestroyZelFormDlg(dialog);
}

TEST_F(FormDlgTest, OnClosingThatSetsCancelClosingKeepsTheDialogOpen) {
    IZelFormDlg* dialog = m_frame->CreateZelFormDlg();
    const Texts styles{};
    ASSERT_EQ(dialog->Create(FormPath("Order.xml"), "Order", m_frame, nullptr, &styles), 1);
    bool refuse = true;
    ScriptHandlers()["OnClosing"] = [&](IZelForm* form, const std::string&) {
        std::string before;
        form->GetProperty("OrderDlg.CANCELCLOSING", before);
        TestLog().push_back("cancel was " + before);
        if (refuse) form->SetProperty("OrderDlg.CANCELCLOSING", "1");
    };
    bool openAfterEscape = false, openAfterClose = false;
    Later([&] {
        QWidget* window = dialog->GetSafeHwnd();
        Key(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
        openAfterEscape = window->isVisible();
        window->close();
        openAfterClose = window->isVisible();
        refuse = false;
        Key(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog->DoModal(nullptr), 0);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_TRUE(openAfterClose);
    // Each attempt starts from "0", so a refusal is never left over for the next one.
    EXPECT_EQ(Logged("cancel was"), (Texts{"cancel was 0", "cancel was 0", "cancel was 0"}));
    m_frame->DestroyZelFormDlg(dialog);

    // A form without the event closes on the first Escape.
    dialog = m_frame->CreateZelFormDlg();
    ASSERT_EQ(dialog->Create(FormPath("Plain.xml"), "Plain", m_frame, nullptr, nullptr), 1);
    Later([&] { Key(dialog->GetSafeHwnd(), Qt::Key_Escape); });
    EXPECT_EQ(dialog->DoModal(nullptr), 0);
    m_frame->DestroyZelFormDlg(dialog);
}

TEST_F(FormDlgTest, EnterReachesTheFocusedControlAsItsEnterMessage) {
    IZelFormDlg* dialog = m_frame->CreateZelFormDlg();
    ASSERT_EQ(dialog->Create(FormPath("Order.xml"), "Order", m_frame, nullptr, nullptr), 1);
    struct Counter : QObject {
        int enters = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == static_cast<QEvent::Type>(UM_RETURN_KEY)) ++enters;
            return false;
        }
    } counter;
    bool stillOpen = false;
    Later([&] {
        QWidget* edit = Control(dialog, "ZelEdit3")->GetHwnd();
        QApplication::setActiveWindow(dialog->GetSafeHwnd());
        edit->installEventFilter(&counter);
        edit->setFocus();
        Key(edit, Qt::Key_Return);
        stillOpen = dialog->GetSafeHwnd() && dialog->GetSafeHwnd()->isVisible();
        dialog->CloseDialog(3);
    });
    EXPECT_EQ(dialog->DoModal(nullptr), 3);
    EXPECT_EQ(counter.enters, 1);
    EXPECT_TRUE(stillOpen);
    m_frame->DestroyZelFormDlg(dialog);
}

TEST_F(FormDlgTest, ModalDialogEndsWhenTheScreenThatOpenedItGoes) {
    auto* owner = new QWidget;
    owner->resize(400, 300);
    owner->show();
    owner->activateWindow();
    QApplication::setActiveWindow(owner);
    ASSERT_EQ(QApplication::activeWindow(), owner);
    IZelFormDlg* dialog = m_frame->CreateZelFormDlg();
    ASSERT_EQ(dialog->Create(FormPath("Plain.xml"), "Plain", m_frame, nullptr, nullptr), 1);
    Later([&] { delete owner; });
    EXPECT_EQ(dialog->DoModal(nullptr), 0);
    EXPECT_EQ(dialog->GetForm(), nullptr);
    m_frame->DestroyZelFormDlg(dialog);
}

TEST_F(FormDlgTest, ThinModalDialogClosesWhenTheApplicationIsLeft) {
    IZelFormDlg* dialog = m_frame->CreateZelFormDlg();
    const Texts styles{"DLG_THIN"};
    ASSERT_EQ(dialog->Create(FormPath("Plain.xml"), "", m_frame, nullptr, &styles), 1);
    Later([] { Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive); });
    EXPECT_EQ(dialog->DoModal(nullptr), -1);
    m_frame->DestroyZelFormDlg(dialog);

    // A dialog that is not thin stays.
    dialog = m_frame->CreateZelFormDlg();
    ASSERT_EQ(dialog->Create(FormPath("Plain.xml"), "", m_frame, nullptr, nullptr), 1);
    bool open = false;
    Later([&] {
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        open = dialog->GetSafeHwnd() != nullptr;
        dialog->CloseDialog(1);
    });
    EXPECT_EQ(dialog->DoModal(nullptr), 1);
    EXPECT_TRUE(open);
    m_frame->DestroyZelFormDlg(dialog);
}

TEST_F(FormDlgTest, PopupCentredInTheParentMonitorsWorkArea) {
    QWidget parent;
    parent.resize(500, 400);
    parent.show();
    IZelFormDlg* dialog = m_frame->CreateZelFormDlg();
    const Texts styles{"DLG_POPUP", "DLG_CENTER"};
    ASSERT_EQ(dialog->Create(FormPath("Order.xml"), "", m_frame, nullptr, &styles), 1);
    ASSERT_EQ(dialog->DoModeless(&parent, 0), 1);
    QWidget* window = dialog->GetSafeHwnd();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    const QRect work = parent.screen()->availableGeometry();
    const QPoint offCentre = window->geometry().center() - work.center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << "," << offCentre.y();
    SaveGalleryWidget("FormDlgThinPopup", *window);

    // A second showing only takes the focus; closing frees the modeless dialog.
    EXPECT_EQ(dialog->DoModeless(&parent, 0), 1);
    EXPECT_EQ(dialog->GetSafeHwnd(), window);
    QPointer<QWidget> alive(window);
    dialog->CloseDialog(0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(FormDlgTest, ExplicitPositionAndHiddenModeless) {
    IZelFormDlg* dialog = m_frame->CreateZelFormDlg();
    const Texts styles{};
    ASSERT_EQ(dialog->Create(FormPath("Plain.xml"), "", m_frame, nullptr, &styles), 1);
    dialog->SetPosition(1, 120, 80);
    ASSERT_EQ(dialog->DoModeless(nullptr, 1), 1);
    QWidget* window = dialog->GetSafeHwnd();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->pos(), QPoint(120, 80));
    dialog->CloseDialog(0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(FormDlgTest, RunGlobalMessageSplitsTheTargetAtItsFirstDot) {
    IZelFormDlg* dialog = m_frame->CreateZelFormDlg();
    ASSERT_EQ(dialog->Create(FormPath("Order.xml"), "", m_frame, nullptr, nullptr), 1);
    ASSERT_EQ(dialog->DoModeless(nullptr, 1), 1);
    dialog->RunGlobalMessage("ZelText.TEXT", "Hi");
    std::string text;
    ASSERT_TRUE(Control(dialog, "Title")->GetPropA("TEXT", text));
    EXPECT_EQ(text, "Hi");
    EXPECT_TRUE(PromptTexts().empty());
    dialog->RunGlobalMessage(".TEXT", "x");
    dialog->RunGlobalMessage("", "x");
    EXPECT_EQ(PromptTexts(), (Texts{"Class Name Not defined", "Class Name Not defined"}));
    dialog->CloseDialog(0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(FormDlgTest, CreateWithoutAFormModuleReportsTheFile) {
    DestroyZelMainFrame(m_frame);
    WriteRegistry(false);
    MakeFrame();
    IZelFormDlg* dialog = m_frame->CreateZelFormDlg();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Create(FormPath("Order.xml"), "", m_frame, nullptr, nullptr), 0);
    EXPECT_EQ(PromptTexts(),
              (Texts{"ZelForm modulecan not find", FormPath("Order.xml") + " Can not create dilaog box"}));
    EXPECT_EQ(dialog->DoModal(nullptr), -1);
    m_frame->DestroyZelFormDlg(dialog);
}

} // namespace

TEST_F(FormDlgTest, ThePinButtonCallsPassOnToTheCaptionsFlag) {
    void* library = dlopen((m_root.path() / "Bin" / "libZelFormDlg.so").c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    auto get = reinterpret_cast<int (*)(const CMainCaption*)>(dlsym(library, "GetPinBtnPress"));
    auto set = reinterpret_cast<void (*)(CMainCaption*, int)>(dlsym(library, "SetPinBtnPress"));
    ASSERT_NE(get, nullptr);
    ASSERT_NE(set, nullptr);
    CMainCaption caption;
    EXPECT_EQ(get(&caption), 0);
    set(&caption, 1);
    EXPECT_EQ(caption.GetPinBtnPress(), 1);
    EXPECT_EQ(get(&caption), 1);
    caption.SetPinBtnPress(0);
    EXPECT_EQ(get(&caption), 0);
    // Without a caption there is nothing to read or write.
    set(nullptr, 1);
    EXPECT_EQ(get(nullptr), 0);
    dlclose(library);
}
