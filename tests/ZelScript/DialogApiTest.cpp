// The VM methods that show dialogs: forms run as modal and modeless dialogs with their
// arguments, the message box, the input, strategy-wizard and strategy dialogs of the dialogs
// library, and the file and folder pickers.

#include "ChildWait.h"
#include "FormApiFixture.h"
#include "IZelCmpr.h"
#include "IZelFormDlg.h"
#include "IZelFormVar.h"
#include "ZelScript/form/FileDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QLineEdit>
#include <QTest>
#include <QMdiArea>
#include <QAbstractProxyModel>
#include <QPointer>
#include <QTimer>

namespace {
// A dialog form: its load event hands its VM and its in-arguments to the test through ZelApi.
const char* const kDialogForm =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FORM NAME=\"Dlg\" CODE=\"D001\">\n"
    "<RECT>0,0,200,120</RECT><EVENT NAME=\"ONLOAD\">OnLoad</EVENT>\n"
    "<SCRIPT><SOURCE><![CDATA[\nimport ZelApi\n"
    "def OnLoad():\n    a = []\n    GetDialogInArgs(a)\n    ZelApi.inargs = a\n    ZelApi.dialogvm = vm\n"
    "]]></SOURCE><BINARY></BINARY></SCRIPT>\n</FORM>\n";

// A dialog form whose items close the dialog while a call converts them; Run records what a
// call of the dialog's own script gave.
const char* const kCloserForm =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FORM NAME=\"Closer\" CODE=\"D002\">\n"
    "<RECT>0,0,200,120</RECT>\n<EXFORMVAR><FORMVAR TYPE=\"3\" LEN=\"8\">D</FORMVAR></EXFORMVAR>\n"
    "<CONTROL TYPE=\"ZelEdit\" NAME=\"Out\"><RECT>1,1,80,20</RECT></CONTROL>\n"
    "<SCRIPT><SOURCE><![CDATA[\n"
    "class Item:\n"
    "    def __float__(self):\n        CloseDialog(0)\n        return 1.0\n"
    "    def __str__(self):\n        CloseDialog(0)\n        return 'x'\n"
    "def Run(call):\n    global r\n    try:\n        r = repr(eval(call))\n"
    "    except Exception as e:\n        r = type(e).__name__ + ': ' + str(e)\n"
    "]]></SOURCE><BINARY></BINARY></SCRIPT>\n</FORM>\n";

// Runs body once the event loop of a modal call turns.
void WhenModal(std::function<void()> body) {
    QTimer::singleShot(0, qApp, std::move(body));
}

QWidget* ShownTopLevel(const QString& title) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == title) return window;
    return nullptr;
}
} // namespace

class DialogApiTest : public FormApiTest {
protected:
    void SetUp() override {
        FormApiTest::SetUp();
        std::filesystem::create_directories(Root() / "Form");
        IZelCmpr* codec = s_frame->GetZelCmpr();
        ASSERT_NE(codec, nullptr);
        for (const auto& [name, text] : {std::pair{"Dlg", kDialogForm}, std::pair{"Closer", kCloserForm}}) {
            const std::filesystem::path xml = Root() / "Temp" / (std::string(name) + ".xml");
            std::ofstream(xml) << text;
            codec->EncodeFile((Root() / "Form" / (std::string(name) + ".fgx")).c_str(), xml.c_str(),
                              kZelCmprLocalVersion, 0);
        }
    }
};

TEST_F(DialogApiTest, RunDialogModalReturnsTheResultAndOutArguments) {
    Screen screen = OpenProbes("out = []");
    std::string inArgs, again, shown;
    WhenModal([&] {
        inArgs = Probe(screen, "ZelApi.inargs");
        shown = ShownTopLevel("Caption") ? "shown" : "not shown";
        // The same form is not opened modally a second time while it is open.
        again = Probe(screen, "RunDialog('Dlg.xml', 'Again', 1, 0, 0, 0)");
        Probe(screen, "ZelApi.dialogvm.CloseDialog(5, ['o1', 2])");
    });
    EXPECT_EQ(Probe(screen, "(RunDialog('Dlg.xml', 'Caption', 1, 0, 0, 0, [], ['i1', 7], out), out)"),
              "(5, ['o1', '2'])");
    EXPECT_EQ(inArgs, "['i1', '7']");
    EXPECT_EQ(shown, "shown");
    EXPECT_EQ(again, "-1");
    EXPECT_EQ(ShownTopLevel("Caption"), nullptr);
    // Once closed it opens again; the out list is optional and anything but a list is ignored.
    WhenModal([&] { Probe(screen, "ZelApi.dialogvm.CloseDialog(3, 'not a list')"); });
    EXPECT_EQ(Probe(screen, "(RunDialog('Dlg.xml', 'Caption', 1, 0, 0, 0, None, 'x', out), out)"),
              "(3, ['o1', '2'])");
}

TEST_F(DialogApiTest, RunDialogModelessStaysOpen) {
    Screen screen = OpenProbes();
    EXPECT_EQ(Probe(screen, "RunDialog('Dlg.xml', 'Modeless', 0, 0, 0, 0, [], ['m'])"), "1");
    QWidget* dialog = ShownTopLevel("Modeless");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Probe(screen, "ZelApi.inargs"), "['m']");
    EXPECT_EQ(Probe(screen, "ZelApi.dialogvm.CloseDialog(0)"), "None");
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownTopLevel("Modeless"), nullptr);
    // Outside a dialog the dialog methods do nothing.
    EXPECT_EQ(Probe(screen, "[CloseDialog(1, ['a']), GetDialogInArgs([])]"), "[None, None]");
}

TEST_F(DialogApiTest, CloseMeInAModelessDialogClosesTheDialogAndNotTheMainWindow) {
    // The main window with its MDI area is the modeless dialog's parent, as in the main program.
    QWidget main;
    new QMdiArea(&main);
    main.show();
    Screen screen = OpenProbes();
    EXPECT_EQ(Probe(screen, "RunDialog('Dlg.xml', 'Notice', 0, 0, 0, 0)"), "1");
    QWidget* dialog = ShownTopLevel("Notice");
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->parentWidget(), &main);
    EXPECT_EQ(Probe(screen, "ZelApi.dialogvm.CloseMe()"), "None");
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownTopLevel("Notice"), nullptr);
    EXPECT_TRUE(main.isVisible());
}

// A modeless dialog's script closes its dialog from an item's conversion while a call still
// holds the dialog's form: the call ends without touching the form, and the form, its engine and
// the dialog go once the call has returned. Each case runs in a child, as a fault ends the process.
TEST_F(DialogApiTest, ADialogClosedWhileACallReadsItsArgumentsGoesAfterTheCall) {
    struct Case {
        const char* call;
        const char* result;
    } cases[] = {
        {"ListToVar([Item()], 'D')", "None"},
        {"OpenForm('1101', [Item()])", "None"},
        {"SetCtrlArgs('Out', [Item()])", "None"},
        {"RunDialog('Dlg.xml', 'Inner', 0, 0, 0, 0, [], [Item()])", "1"},
        {"CloseDialog(0, [Item()])", "None"},
    };
    Screen screen = OpenProbes();
    for (const Case& c : cases) {
        const std::optional<int> status = ExitOfChild([&] {
            if (Probe(screen, "RunDialog('Closer.xml', 'Closer', 0, 0, 0, 0)") != "1") return 2;
            QPointer<QWidget> window = ShownTopLevel("Closer");
            auto* dialog = dynamic_cast<IZelFormDlg*>(window.data());
            IZelForm* form = dialog ? dialog->GetForm() : nullptr;
            if (!form) return 3;
            IZelScript* script = form->GetFormScript();
            script->RunFunctionArgs("Run", {c.call});
            // Read while the form still waits for its release.
            const std::string result = Global(script, "r");
            const bool untouched = form->GetFormVar("D")->GetSize() == 0 && m_main.calls.empty();
            const bool hidden = !window->isVisible();
            for (int turn = 0; turn < 1000 && window; ++turn) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            std::fprintf(stderr, "%s gave %s, untouched %d, hidden %d, gone %d, inner %d\n", c.call,
                         result.c_str(), untouched, hidden, window.isNull(), ShownTopLevel("Inner") != nullptr);
            return result == c.result && untouched && hidden && window.isNull() && !ShownTopLevel("Inner")
                       ? 10
                       : 11;
        });
        EXPECT_EQ(status, 10) << c.call;
    }
}

TEST_F(DialogApiTest, MessageBoxAnswersWithTheButtonAndStaysOnTopWithItsFrame) {
    Screen screen = OpenProbes();
    {
        PromptRecorder answers(zel::IDNO);
        EXPECT_EQ(Probe(screen, "[MessageBox('台北'), MessageBox('q', 'cap', 4)]"), "[7, 7]");
        m_host->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        EXPECT_EQ(Probe(screen, "MessageBox('top', '', 4)"), "7");
        ASSERT_EQ(answers.prompts.size(), 3u);
        EXPECT_EQ(answers.prompts[0].text, Big5("台北"));
        EXPECT_EQ(answers.prompts[1].caption, "cap");
        EXPECT_EQ(answers.prompts[1].flags, 4u);
        EXPECT_EQ(answers.prompts[2].flags, 0x40004u);
    }
}

TEST_F(DialogApiTest, InputDialogOfTheDialogsLibrary) {
    Screen screen = OpenProbes();
    m_dialogs->answers["VALUE"] = "typed";
    EXPECT_EQ(Probe(screen, "RunInputDlg('T', 'X')"), "'typed'");
    EXPECT_EQ(m_dialogs->log, (std::vector<std::string>{"create ZelPromptDlg", "set TITLE=T", "set TEXT=X",
                                                        "set VALUE=", "modal", "destroy ZelPromptDlg"}));
    m_dialogs->modalResult = 2;
    EXPECT_EQ(Probe(screen, "RunInputDlg('T', 'X', 'v')"), "''");
    m_dialogs->create = false;
    m_dialogs->log.clear();
    EXPECT_EQ(Probe(screen, "RunInputDlg('T', 'X')"), "''");
    EXPECT_EQ(m_dialogs->log, std::vector<std::string>{"create ZelPromptDlg"});
}

// The real prompt: what the user types comes back; Cancel gives an empty text.
TEST_F(DialogApiTest, InputDialogGivesWhatTheUserTyped) {
    Screen screen = OpenProbes();
    m_dialogs->realPrompt = true;
    const auto answer = [](const char* typed, const char* button) {
        QTimer::singleShot(0, [typed, button] {
            QWidget* prompt = QApplication::activeModalWidget();
            ASSERT_NE(prompt, nullptr);
            EXPECT_EQ(prompt->windowTitle(), QStringLiteral("標題"));
            QLineEdit* edit = prompt->findChild<QLineEdit*>("21230");
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromUtf8(typed));
            prompt->findChild<QAbstractButton*>(button)->click();
        });
    };
    answer("新名", "1");
    EXPECT_EQ(Probe(screen, "RunInputDlg('標題', '名稱', 'v')"), "'新名'");
    answer("ignored", "2");
    EXPECT_EQ(Probe(screen, "RunInputDlg('標題', '名稱', 'v')"), "''");
    EXPECT_EQ(m_dialogs->log.back(), "destroy ZelPromptDlg");
}

TEST_F(DialogApiTest, StrategyWizardMarksTheLastLineAndWritesTheListBack) {
    Screen screen = OpenProbes("", "S001", "<FORMVAR TYPE=\"5\" LEN=\"4\">L</FORMVAR>");
    IZelFormVar& list = *screen.form->GetFormVar("L");
    for (int i = 0; i < 3; ++i)
        list.SetStr("item" + std::to_string(i), i);
    m_dialogs->answers["python"] = "a = 1\nb = 2\n  a + b  \n\n \t\r\n  ";
    m_dialogs->replaceList = true;
    m_dialogs->newList = {"x", "y"};
    EXPECT_EQ(Probe(screen, "DoUserSearchDlg('L')"),
              "'a = 1\\nb = 2\\n_ret_val_ =   a + b  \\n\\n \\t\\r\\n  '");
    EXPECT_EQ(m_dialogs->listSeen, (std::vector<std::string>{"item0", "item1", "item2"}));
    // The variable holds the returned rows alone: a condition removed in the dialog stays removed.
    EXPECT_EQ(Items(list), (std::vector<std::string>{"x", "y"}));

    const struct {
        const char* python;
        const char* result;
    } texts[] = {{"one", "'_ret_val_ = one'"}, {"", "'_ret_val_ = '"}, {" \n\n", "'_ret_val_ =  \\n\\n'"}};
    m_dialogs->replaceList = false;
    for (const auto& text : texts) {
        m_dialogs->answers["python"] = text.python;
        EXPECT_EQ(Probe(screen, "DoUserSearchDlg('L')"), text.result) << text.python;
    }
    m_dialogs->modalResult = 2;
    m_dialogs->answers["python"] = "ignored";
    EXPECT_EQ(Probe(screen, "DoUserSearchDlg('L')"), "'_ret_val_ = '");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(Probe(screen, "DoUserSearchDlg('Ghost')"), "RuntimeError: [Ghost] Formvar not found");

    m_dialogs->log.clear();
    EXPECT_EQ(Probe(screen, "DoSysTradeDlg('unused')"), "None");
    EXPECT_EQ(m_dialogs->log, (std::vector<std::string>{"create SysTradeSetDlg", "ptr SCRIPT", "modal",
                                                        "destroy SysTradeSetDlg"}));
    EXPECT_EQ(m_dialogs->script, screen.script);
}

TEST(FileDialogFilter, WindowsFiltersBecomeQtFilters) {
    const struct {
        std::string extension;
        bool allFiles;
        std::string windows;
        QString qt;
    } cases[] = {
        {"", false, "fgx Files (*.fgx)|*.fgx|All Files (*.*)|*.*||", "fgx Files (*.fgx);;All Files (*)"},
        {"csv", true, "csv Files (*.csv)|*.csv|All Files (*.*)|*.*||", "csv Files (*.csv);;All Files (*)"},
        {"csv", false, "csv Files (*.csv)|*.csv||", "csv Files (*.csv)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zel::script::FileDialogFilter(c.extension, c.allFiles), c.windows) << c.extension;
        EXPECT_EQ(zel::script::QtFileFilter(c.windows), c.qt) << c.extension;
    }
    EXPECT_EQ(zel::script::QtFileFilter("Text|*.txt;*.log||"), "Text (*.txt *.log)");
}

TEST_F(DialogApiTest, FilePickersRunModallyAndGiveThePathChosen) {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    const std::filesystem::path folder = Root() / "Temp" / "pick";
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "old.fgx") << "x";
    Screen screen = OpenProbes();
    m_host->show();

    EXPECT_EQ(Probe(screen, "RunFileDlg(2)"), "RuntimeError: RunFileDlg(): Unknown param");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"RunFileDlg(): Unknown param"});

    // Saving: the name typed gets the default suffix.
    QString filters;
    WhenModal([&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters().join(";;");
        dialog->resize(640, 400);
        QCoreApplication::processEvents();
        SaveGalleryWidget("ScriptRunFileDlgSave", *dialog);
        // Typed by the user over the proposed name.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "name");
        name->setText("new");
        static_cast<QDialog*>(dialog)->accept();
    });
    const std::string chosen = Probe(screen, "RunFileDlg(0, 'name', 'fgx', r'" + folder.string() + "', 1)");
    EXPECT_EQ(chosen, "'" + (folder / "new.fgx").string() + "'");
    EXPECT_EQ(filters, "fgx Files (*.fgx);;All Files (*)");

    // Opening, cancelled.
    WhenModal([&] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(Probe(screen, "RunFileDlg(1, '', '', r'" + folder.string() + "')"), "''");

    // The folder picker shows folders only, in Chinese, and starts in the folder given.
    WhenModal([&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Selected:");
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), folder.string());
        dialog->resize(640, 400);
        QCoreApplication::processEvents();
        // The status line follows the folder under selection.
        auto* status = dialog->findChild<QLabel*>("status");
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(status->isVisible());
        EXPECT_EQ(status->text().toStdString(), folder.string());
        // The user clicks the folder once its listing has come in.
        auto* view = dialog->findChild<QListView*>("listView");
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_TRUE(view && model && dialog->proxyModel());
        const QModelIndex sub =
            dialog->proxyModel()->mapFromSource(model->index(QString::fromStdString((folder / "sub").string())));
        for (int i = 0; i < 200 && !view->visualRect(sub).isValid(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(view->visualRect(sub).isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(sub).center());
        EXPECT_EQ(status->text().toStdString(), (folder / "sub").string());
        // The detail columns name a folder and its date as the rest of the client does, whatever
        // the system's locale.
        const QModelIndex row = sub.siblingAtColumn(2);
        EXPECT_EQ(row.data().toString(), QString::fromUtf8("資料夾"));
        const QDateTime modified = model->lastModified(dialog->proxyModel()->mapToSource(sub));
        EXPECT_EQ(sub.siblingAtColumn(3).data().toString(), modified.toString("yyyy/MM/dd HH:mm"));
        SaveGalleryWidget("ScriptRunFolderBrowser", *dialog);
        dialog->setDirectory(QString::fromStdString((folder / "sub").string()));
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(Probe(screen, "RunFolderBrowser(r'" + folder.string() + "')"), "'" + (folder / "sub").string() + "'");

    // Without a folder (or with one that is gone) it starts where the certificates lie.
    const std::filesystem::path certs = Root() / "Temp" / "certs";
    std::filesystem::create_directories(certs);
    std::filesystem::create_directories(Root() / "Config");
    std::ofstream(Root() / "Config" / "Vantor.ini") << "[Signing]\nCertRoot=" << certs.string() << "\n";
    const std::string calls[] = {"RunFolderBrowser()", "RunFolderBrowser(r'" + (folder / "gone").string() + "')"};
    for (const std::string& call : calls) {
        std::string started;
        WhenModal([&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            started = dialog->directory().absolutePath().toStdString();
            dialog->close();
        });
        EXPECT_EQ(Probe(screen, call), "''") << call;
        // A folder that is gone starts at the nearest one above it.
        EXPECT_EQ(started, call == "RunFolderBrowser()" ? certs.string() : folder.string()) << call;
    }
    std::filesystem::remove(Root() / "Config" / "Vantor.ini");
}
