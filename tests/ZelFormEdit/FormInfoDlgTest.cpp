// The form description dialog, made by the designer's frame as the designer's command makes it,
// on the three description files of a form.
#include "FormEditFixture.h"
#include "ModalRun.h"

#include "ZelCommon/UtilLib.h"

#include <QKeyEvent>
#include <QTest>
#include <QTextEdit>

#include <set>

namespace {

constexpr int kDesc = 6387;
constexpr int kAction = 6388;
constexpr int kEtc = 6386;
constexpr int kSave = 6390;

// The three texts as the dialog showed them.
struct Shown {
    std::string desc, action, etc, title;
};

class FormInfoDlgTest : public FormEditTest {
protected:
    std::string FormPath(const std::string& name = "1101.xml") const { return (m_root.path() / "Form" / name).string(); }

    // Opens the dialog on a form path; act runs while it is up.
    ModalRun Run(const std::string& formPath, Shown& shown, const std::function<void(QWidget&)>& act) {
        IZelDialog* dialog = m_frame->CreateSetDialog("FormInfoDlg");
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return {};
        EXPECT_EQ(dialog->SetValueString("ANYKEY", formPath), 1);
        const ModalRun run = RunModal(*dialog, [&](QWidget& window) {
            shown.title = window.windowTitle().toStdString();
            shown.desc = Text(window, kDesc);
            shown.action = Text(window, kAction);
            shown.etc = Text(window, kEtc);
            act(window);
        });
        m_frame->DestroySetDialog("FormInfoDlg", dialog);
        return run;
    }
    // Types the texts into the three boxes and confirms.
    ModalRun Save(const std::string& formPath, const QString& desc, const QString& action, const QString& etc) {
        Shown shown;
        return Run(formPath, shown, [&](QWidget& window) {
            Control<QTextEdit>(window, kDesc).setPlainText(desc);
            Control<QTextEdit>(window, kAction).setPlainText(action);
            Control<QTextEdit>(window, kEtc).setPlainText(etc);
            Control<QPushButton>(window, kSave).click();
        });
    }
    static std::string Text(QWidget& window, int id) {
        return Control<QTextEdit>(window, id).toPlainText().toStdString();
    }
};

TEST_F(FormInfoDlgTest, OkWritesTheThreeFilesAndTheyReadBackUnchanged) {
    // Chinese, several lines and the CDATA end sequence, which is split so that the file parses.
    const QString desc = QString::fromUtf8("個股報價\n第二行 ]]> 結束");
    const ModalRun saved = Save(FormPath(), desc, QStringLiteral("Press F5"), QStringLiteral("a]]>b"));
    EXPECT_EQ(saved.result, 1);
    EXPECT_FALSE(saved.stillOpen);
    // A form without descriptions yet: the reader reports each missing file as it opens.
    ASSERT_EQ(PromptTexts().size(), 3u);
    EXPECT_EQ(PromptTexts()[0], "file not found : " + CEnvMgr::GetHtmlDir() + "/Etc/1101.xml");
    m_prompts.prompts.clear();

    // UTF-8 with CR LF line ends and no byte-order mark; the stylesheet one folder up.
    EXPECT_EQ(m_root.Read("Html/Action/1101.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<?xml-stylesheet href='../desc.xsl' type='text/xsl'?>\r\n"
              "<FORMINFO>\r\n"
              "\t<DESC>\r\n"
              "\t\t<![CDATA[Press F5\t\t]]>\r\n"
              "\t</DESC>\r\n"
              "</FORMINFO>\r\n");
    EXPECT_NE(m_root.Read("Html/Desc/1101.xml").find("\t\t<![CDATA[個股報價\r\n第二行 ]]]]><![CDATA[> 結束\t\t]]>\r\n"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(m_root.path() / "Html/Etc/1101.xml"));

    Shown shown;
    Run(FormPath(), shown, [](QWidget&) {});
    EXPECT_EQ(shown.title, "Form Information");
    EXPECT_EQ(QString::fromStdString(shown.desc), desc);
    EXPECT_EQ(shown.action, "Press F5");
    EXPECT_EQ(shown.etc, "a]]>b");
    EXPECT_TRUE(PromptTexts().empty());
}

TEST_F(FormInfoDlgTest, TheLastDescOfAnyCaseIsShownTrimmedAndWrittenTrimmed) {
    m_root.Write("Html/Desc/1101.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FORMINFO><DESC>first</DESC>"
                                       "<desc><![CDATA[\n\n  second\nline\n\t\t]]></desc><OTHER>x</OTHER></FORMINFO>");
    m_root.Write("Html/Action/1101.xml", "<?xml version=\"1.0\"?><FORMINFO><NOTE>none</NOTE></FORMINFO>");
    m_root.Write("Html/Etc/1101.xml", "<?xml version=\"1.0\"?><FORMINFO/>");
    Shown shown;
    const ModalRun run = Run(FormPath(), shown, [](QWidget& window) { Control<QPushButton>(window, kSave).click(); });
    EXPECT_EQ(shown.desc, "second\nline");
    EXPECT_EQ(shown.action, "");
    EXPECT_EQ(shown.etc, "");
    EXPECT_EQ(run.result, 1);
    EXPECT_NE(m_root.Read("Html/Desc/1101.xml").find("<![CDATA[second\r\nline\t\t]]>"), std::string::npos);
}

TEST_F(FormInfoDlgTest, EachTextComesFromItsOwnFolderWhateverItsSpelling) {
    // An older installation spells the folders otherwise; the files stay where they are.
    m_root.Write("html/ETC/1101.xml", "<?xml version=\"1.0\"?><FORMINFO><DESC>old notes</DESC></FORMINFO>");
    m_root.Write("html/desc/1101.xml", "<?xml version=\"1.0\"?><FORMINFO><DESC>old desc</DESC></FORMINFO>");
    Shown shown;
    Run(FormPath(), shown, [](QWidget& window) {
        Control<QTextEdit>(window, kEtc).setPlainText(QStringLiteral("new notes"));
        Control<QPushButton>(window, kSave).click();
    });
    EXPECT_EQ(shown.etc, "old notes");
    EXPECT_EQ(shown.desc, "old desc");
    EXPECT_EQ(shown.action, "");
    // The missing action file was reported by the reader, as every missing file is.
    EXPECT_EQ(PromptTexts().size(), 1u);
    EXPECT_NE(m_root.Read("html/ETC/1101.xml").find("new notes"), std::string::npos);
    // The one new folder takes its canonical spelling inside the existing one.
    std::set<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(m_root.path() / "html"))
        folders.insert(entry.path().filename().string());
    EXPECT_EQ(folders, (std::set<std::string>{"Action", "ETC", "desc"}));
    EXPECT_FALSE(std::filesystem::exists(m_root.path() / "Html"));

    // A bare file name reads the same files.
    Run("1101.xml", shown, [](QWidget&) {});
    EXPECT_EQ(shown.etc, "new notes");
}

TEST_F(FormInfoDlgTest, EnterOutsideTheTextBoxesNeitherClosesNorWrites) {
    Shown shown;
    const ModalRun run = Run(FormPath(), shown, [](QWidget& window) {
        auto& desc = Control<QTextEdit>(window, kDesc);
        desc.setFocus();
        QTest::keyClicks(&desc, "one");
        QTest::keyClick(&desc, Qt::Key_Return); // a new line in the text
        QTest::keyClicks(&desc, "two");
        auto& save = Control<QPushButton>(window, kSave);
        save.setFocus();
        QTest::keyClick(&save, Qt::Key_Return);
        QTest::keyClick(&window, Qt::Key_Enter);
        EXPECT_EQ(desc.toPlainText(), QStringLiteral("one\ntwo"));
    });
    EXPECT_TRUE(run.stillOpen);
    EXPECT_EQ(run.result, 2);
    EXPECT_FALSE(std::filesystem::exists(m_root.path() / "Html/Desc/1101.xml"));
}

TEST_F(FormInfoDlgTest, AFileThatCannotBeWrittenIsReportedAndTheDialogStaysOpen) {
    m_root.Write("Html/Action", "a file where the folder belongs");
    Shown shown;
    const ModalRun run = Run(FormPath(), shown, [this](QWidget& window) {
        m_prompts.prompts.clear();
        Control<QTextEdit>(window, kAction).setPlainText(QStringLiteral("kept"));
        Control<QPushButton>(window, kSave).click();
        EXPECT_EQ(Text(window, kAction), "kept");
    });
    EXPECT_TRUE(run.stillOpen);
    ASSERT_EQ(PromptTexts().size(), 1u);
    EXPECT_NE(PromptTexts()[0].find("Html/Action/1101.xml"), std::string::npos);

    // A form path that names no file reads and writes nothing.
    const auto files = [this] {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root.path()))
            found.insert(entry.path().string());
        return found;
    };
    const std::set<std::string> before = files();
    m_prompts.prompts.clear();
    const ModalRun dots = Run(m_root.str() + "/Form/..", shown, [this](QWidget& window) {
        EXPECT_TRUE(PromptTexts().empty());
        Control<QPushButton>(window, kSave).click();
    });
    EXPECT_TRUE(dots.stillOpen);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(PromptTexts().size(), 1u);
}

TEST_F(FormInfoDlgTest, GalleryWithTexts) {
    Save(FormPath(), QString::fromUtf8("個股報價畫面：顯示單一股票的即時報價、五檔與成交明細。"),
         QString::fromUtf8("輸入股票代號後按 Enter 查詢。\nF5 重新查詢。"), QStringLiteral("Version 2"));
    Shown shown;
    Run(FormPath(), shown, [](QWidget& window) { SaveGalleryWidget("FormInfoDlg", window); });
    EXPECT_FALSE(shown.desc.empty());
}

} // namespace
