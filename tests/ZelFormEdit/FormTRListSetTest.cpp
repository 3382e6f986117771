// The screen list dialog of a sub-form host control, opened as the designer's property list
// opens it: by the name the control gives for its FORMSET property, through the frame, on a
// control of an editor form whose frame has read the main menu.
#include "FormEditFixture.h"
#include "ModalRun.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

constexpr int kCode = 6255;
constexpr int kAdd = 6257;
constexpr int kRemove = 6259;
constexpr int kUp = 6253;
constexpr int kDown = 6254;
constexpr int kList = 6258;

class FormTRListSetTest : public FormEditTest {
protected:
    void SetUp() override {
        FormEditTest::SetUp();
        // A frame that reads the main menu: the menu module lies in Bin before it is made.
        AddLibrary(std::string(ZEL_BINARY_DIR) + "/Bin/libZelMenu.so", "libZelMenu.so");
        m_root.Write("Data/ZelMenu.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MENU><NAME>Main</NAME>"
                     "<NODE TYPE='FORM' DISP='Y' NAME='Quotes'>"
                     "<NODE TRCODE='1101' TYPE='FORM' DISP='Y' FILE='1101.xml'>個股報價</NODE>"
                     "<NODE TRCODE='1102' TYPE='FORM' DISP='Y' FILE='1102.xml'>成交明細</NODE>"
                     "<NODE TRCODE='1103' TYPE='FORM' DISP='Y' FILE='1103.xml'>技術分析</NODE>"
                     "</NODE></MENU>");
        m_frame = MakeFrame();
        ASSERT_NE(m_frame, nullptr);
        m_frame->OpenMainMenu(nullptr, "ZelMenu.xml");
        m_prompts.prompts.clear();
        CZelFormEdit& form = MakeForm();
        form.CreateNewControl("ZelFormCtrl", CRect{10, 10, 310, 210});
        m_host = form.GetControl("ZelFormCtrl1");
        ASSERT_NE(m_host, nullptr);
    }

    // The list as the user leaves it: the dialog is run by the name the control gives.
    ModalRun Run(const std::function<void(QWidget&, QTreeWidget&)>& act, bool confirm = true) {
        const std::string name = Prop(m_host, "FORMSET");
        IZelDialog* dialog = m_frame->CreateSetDialog(name);
        EXPECT_NE(dialog, nullptr) << name;
        if (!dialog) return {};
        dialog->SetValuePtr("", m_host);
        const ModalRun run = RunModal(*dialog, [&](QWidget& window) {
            act(window, Control<QTreeWidget>(window, kList));
            if (confirm) Control<QPushButton>(window, 1).click();
        });
        m_frame->DestroySetDialog(name, dialog);
        return run;
    }
    static std::vector<std::string> Codes(QTreeWidget& list) {
        std::vector<std::string> codes;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            codes.push_back(list.topLevelItem(row)->text(0).toStdString());
        return codes;
    }
    static int Selected(QTreeWidget& list) {
        const auto selected = list.selectedItems();
        return selected.size() == 1 ? list.indexOfTopLevelItem(selected.front()) : -1;
    }
    static void Add(QWidget& window, const char* code) {
        Control<QLineEdit>(window, kCode).setText(QString::fromUtf8(code));
        Control<QPushButton>(window, kAdd).click();
    }
    static void Select(QTreeWidget& list, int row) { list.setCurrentItem(list.topLevelItem(row)); }
    static void Click(QWidget& window, int id) { Control<QPushButton>(window, id).click(); }

    IZelControl* m_host = nullptr;
};

TEST_F(FormTRListSetTest, OpeningListsTheKnownScreensAtTheirPositions) {
    m_host->SetPropA("FORMTRLIST", "2,1103^0,1101^1,9999^1,1102");
    std::vector<std::string> shown;
    QStringList header, row;
    std::string title;
    const ModalRun run = Run([&](QWidget& window, QTreeWidget& list) {
        title = window.windowTitle().toStdString();
        shown = Codes(list);
        for (int column = 0; column < list.columnCount(); ++column) {
            header << list.headerItem()->text(column);
            row << list.topLevelItem(0)->text(column);
            EXPECT_EQ(list.columnWidth(column), 90);
        }
        Add(window, "1102");
        SaveGalleryWidget("FormTRListSet", window);
        Click(window, kRemove);
    });
    EXPECT_EQ(title, "Form File List Set");
    // Each entry is inserted at its position among those before it; the unknown code is dropped.
    EXPECT_EQ(shown, (std::vector<std::string>{"1101", "1102", "1103"}));
    EXPECT_EQ(header, (QStringList{"TRCODE", "FILE", "NAME"}));
    ASSERT_EQ(row.size(), 3);
    EXPECT_EQ(row[0], QStringLiteral("1101"));
    EXPECT_TRUE(row[1].endsWith(QStringLiteral("/Form/1101.xml"))) << row[1].toStdString();
    EXPECT_EQ(row[2], QString::fromUtf8("個股報價"));
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(Prop(m_host, "FORMTRLIST"), "0,1101^1,1102^2,1103");
}

TEST_F(FormTRListSetTest, AddTakesKnownCodesOnlyAndSelectsTheNewRow) {
    std::vector<std::string> codes;
    int selected = -1;
    Run([&](QWidget& window, QTreeWidget& list) {
        Add(window, "");
        EXPECT_TRUE(PromptTexts().empty());
        Add(window, "1102");
        Add(window, "4444");
        EXPECT_EQ(PromptTexts(), std::vector<std::string>{"Invalid TRCODE"});
        Add(window, "1101");
        Add(window, "1102"); // the same screen may be listed twice
        codes = Codes(list);
        selected = Selected(list);
    });
    EXPECT_EQ(codes, (std::vector<std::string>{"1102", "1101", "1102"}));
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(Prop(m_host, "FORMTRLIST"), "0,1102^1,1101^2,1102");
}

TEST_F(FormTRListSetTest, MovingAndRemovingRowsKeepsTheOthersInOrder) {
    m_host->SetPropA("FORMTRLIST", "0,1101^1,1102^2,1103");
    // Each step: the action, then the codes and the selected row it leaves.
    struct Step {
        const char* what;
        int row;
        int button;
        std::vector<std::string> codes;
        int selected;
    };
    const std::vector<Step> steps{
        {"B up", 1, kUp, {"1102", "1101", "1103"}, 0},
        {"first up", 0, kUp, {"1102", "1101", "1103"}, 0},
        {"last down", 2, kDown, {"1102", "1101", "1103"}, 2},
        {"first down", 0, kDown, {"1101", "1102", "1103"}, 1},
        {"back up", 1, kUp, {"1102", "1101", "1103"}, 0},
        {"remove middle", 1, kRemove, {"1102", "1103"}, 1},
        {"remove last", 1, kRemove, {"1102"}, 0},
    };
    Run([&](QWidget& window, QTreeWidget& list) {
        for (const Step& step : steps) {
            Select(list, step.row);
            Click(window, step.button);
            EXPECT_EQ(Codes(list), step.codes) << step.what;
            EXPECT_EQ(Selected(list), step.selected) << step.what;
        }
        Select(list, 0);
        Click(window, kUp);
        Click(window, kRemove);
        Click(window, kRemove); // nothing left, nothing selected
        EXPECT_EQ(list.topLevelItemCount(), 0);
    });
    EXPECT_EQ(Prop(m_host, "FORMTRLIST"), "");

    // A, B, C with B moved up: positions from 0 in the new order.
    m_host->SetPropA("FORMTRLIST", "0,1101^1,1102^2,1103");
    Run([&](QWidget& window, QTreeWidget& list) {
        Select(list, 1);
        Click(window, kUp);
    });
    EXPECT_EQ(Prop(m_host, "FORMTRLIST"), "0,1102^1,1101^2,1103");
}

TEST_F(FormTRListSetTest, CancelAndEnterLeaveTheValueAlone) {
    m_host->SetPropA("FORMTRLIST", "0,1101^1,1102");
    const ModalRun run = Run(
        [&](QWidget& window, QTreeWidget& list) {
            Select(list, 0);
            Click(window, kRemove);
            auto& code = Control<QLineEdit>(window, kCode);
            code.setText(QStringLiteral("1103"));
            QTest::keyClick(&code, Qt::Key_Return);
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(list.topLevelItemCount(), 1);
        },
        false);
    EXPECT_TRUE(run.stillOpen);
    EXPECT_EQ(run.result, 2);
    EXPECT_EQ(Prop(m_host, "FORMTRLIST"), "0,1101^1,1102");
}

} // namespace
