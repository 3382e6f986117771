// The designer's "Form Information..." and "Menu Editor..." commands, and the screen list dialog
// from the property list, on the shipped tree: the dialogs are the designer dialogs library's.
#include "DesignerFixture.h"

#include "IZelMenu.h"
#include "PropertyPanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {

class InfoAndMenuCommandsTest : public DesignerTree {
protected:
    // Acts on the modal dialog the command opens.
    static void WhenOpen(const std::function<void(QWidget&)>& act) {
        QTimer::singleShot(0, [act] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) {
                ADD_FAILURE() << "no dialog opened";
                return;
            }
            act(*dialog);
            if (dialog->isVisible()) dialog->close();
        });
    }
    template <class Widget> static Widget* Find(QWidget& dialog, int id) {
        auto* widget = dialog.findChild<Widget*>(QString::number(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
};

TEST_F(InfoAndMenuCommandsTest, FormInformationShowsAndKeepsTheShippedDescription) {
    const std::string desc = FileText(m_root.path() / "Html/Desc/1101.xml");
    const std::string action = FileText(m_root.path() / "Html/Action/1101.xml");
    ASSERT_FALSE(desc.empty());
    ASSERT_NE(Window().OpenForm(FormPath("1101.xml")), nullptr);
    std::string shown;
    WhenOpen([&](QWidget& dialog) {
        if (auto* text = Find<QTextEdit>(dialog, 6387)) shown = text->toPlainText().toStdString();
        if (auto* text = Find<QTextEdit>(dialog, 6388)) {
            EXPECT_TRUE(text->toPlainText().contains('\n'));
        }
        if (auto* ok = Find<QPushButton>(dialog, 6390)) ok->click();
    });
    EXPECT_TRUE(Window().RunFormInformation());
    EXPECT_TRUE(m_prompts.prompts.empty());
    EXPECT_EQ(shown.rfind("個股報價：", 0), 0u) << shown;
    // Written back unchanged, byte for byte: the shipped files are in the dialog's own format.
    EXPECT_EQ(FileText(m_root.path() / "Html/Desc/1101.xml"), desc);
    EXPECT_EQ(FileText(m_root.path() / "Html/Action/1101.xml"), action);

    // A form without a file yet has no name for its texts.
    ASSERT_NE(Window().NewForm(), nullptr);
    EXPECT_FALSE(Window().RunFormInformation());
    ASSERT_EQ(m_prompts.prompts.size(), 1u);
    EXPECT_NE(m_prompts.prompts[0].text.find("Save the form first"), std::string::npos);
}

TEST_F(InfoAndMenuCommandsTest, MenuEditorStartsAtTheOpenFormAndWritesTheTwin) {
    ASSERT_NE(Window().OpenForm(FormPath("1101.xml")), nullptr);
    std::string current;
    WhenOpen([&](QWidget& dialog) {
        auto* tree = Find<QTreeWidget>(dialog, 6450);
        if (tree && tree->currentItem()) current = tree->currentItem()->text(0).toStdString();
        if (auto* ok = Find<QPushButton>(dialog, 6468)) ok->click();
    });
    EXPECT_TRUE(Window().RunMenuEditor(1));
    EXPECT_EQ(current, "1101 個股報價");
    EXPECT_FALSE(std::filesystem::exists(m_root.path() / "Data/ZelMenu.xml"));
    EXPECT_TRUE(std::filesystem::exists(m_root.path() / "Data/ZelMenu.fgx"));
    // The main menu read again from the twin keeps what the editor has no control for.
    IZelMenu* menu = m_frame->GetMainMenu();
    ASSERT_NE(menu, nullptr);
    ZelMenu* quote = menu->GetMenuItemByCode("1101");
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->m_nOpenCnt, 5);
    EXPECT_EQ(quote->m_strName, "\xAD\xD3\xAA\xD1\xB3\xF8\xBB\xF9"); // 個股報價
}

TEST_F(InfoAndMenuCommandsTest, TheScreenListOfASubFormHostFindsTheMenusScreens) {
    CDesignView* view = Window().NewForm();
    ASSERT_NE(view, nullptr);
    view->Form()->CreateNewControl("ZelFormCtrl", CRect{10, 10, 310, 210});
    QCoreApplication::processEvents();
    Window().Properties().ShowControl(view, "ZelFormCtrl1");
    WhenOpen([&](QWidget& dialog) {
        auto* code = Find<QLineEdit>(dialog, 6255);
        auto* add = Find<QPushButton>(dialog, 6257);
        if (!code || !add) return;
        for (const char* typed : {"1101", "1100"}) {
            code->setText(QString::fromLatin1(typed));
            add->click();
        }
        if (auto* ok = Find<QPushButton>(dialog, 1)) ok->click();
    });
    Window().Properties().RunSetDialog("FORMSET");
    EXPECT_TRUE(m_prompts.prompts.empty());
    std::string value;
    view->Form()->GetControl("ZelFormCtrl1")->GetPropA("FORMTRLIST", value);
    EXPECT_EQ(value, "0,1101^1,1100");
}

} // namespace
