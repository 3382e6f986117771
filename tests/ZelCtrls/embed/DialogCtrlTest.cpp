// The dialog control as a form drives it: made by type name, filled from its CONTROL element,
// its window created, then DIALOGNAME set by a script; the dialog comes from the form main frame
// by name and lives inside the control's window.

#include "CtrlHarness.h"
#include "Gallery.h"
#include "NullDialog.h"
#include "MainFrameDouble.h"
#include "ZelCtrls/embed/ZelDialogCtrl.h"

#include <QDialog>
#include <QLabel>
#include <QMouseEvent>

namespace {

std::vector<std::string> g_log;

// A dialog as the dialogs library makes them: run modeless, it is a window of its owner.
class CTestDialog : public QDialog, public CNullDialog {
public:
    explicit CTestDialog(std::string name) : m_name(std::move(name)) {
        resize(180, 70);
        auto* label = new QLabel(QString::fromStdString("Settings page " + m_name), this);
        label->move(12, 12);
    }
    ~CTestDialog() override { g_log.push_back("destroy " + m_name); }
    int SetValueString(const std::string&, const std::string&) override { return 0; }
    int GetValueString(const std::string&, std::string&) override { return 0; }
    void SetValuePtr(const std::string&, void*) override {}
    void* GetValuePtr(const std::string&) override { return nullptr; }
    int DoModalDlg() override { return 0; }
    int DoModalessDlg(QWidget* owner) override {
        setParent(owner, Qt::Dialog);
        m_bWindow = true;
        g_log.push_back("create " + m_name);
        return 1;
    }
    void SetValueLong(const std::string&, long) override {}
    QWidget* AsCDialog() override { return m_bWindow ? this : nullptr; }

protected:
    void showEvent(QShowEvent*) override { g_log.push_back("show " + m_name); }

private:
    std::string m_name;
    bool m_bWindow = false;
};

// The library knows the names that begin with "Test".
IZelDialog* CreateTestDialog(const char* name) {
    return std::string(name).rfind("Test", 0) == 0 ? new CTestDialog(name) : nullptr;
}
void DestroyTestDialog(const char*, IZelDialog* dialog) {
    delete dialog;
}

class CFrameFormDouble : public CControlFormDouble {
public:
    CFrameFormDouble() {
        frame.createDialog = &CreateTestDialog;
        frame.destroyDialog = &DestroyTestDialog;
    }
    IZelMainFrame* GetZelMainFrame() override { return &frame; }
    CMainFrameDouble frame;
};

constexpr char kControl[] = "<CONTROL TYPE='ZelDialog' NAME='Dlg'><RECT>10,10,210,100</RECT>"
                            "<DIALOGNAME>TestFirst</DIALOGNAME>%EVENT%</CONTROL>";

std::string ControlXml(const std::string& event) {
    std::string xml = kControl;
    xml.replace(xml.find("%EVENT%"), 7, event);
    return xml;
}

TEST(DialogCtrl, DialogNameShowsTheNamedDialogInsideTheControl) {
    g_log.clear();
    QWidget screen;
    screen.resize(240, 120);
    screen.show();
    CFrameFormDouble form;
    auto dlg = LoadControl<CZelDialogCtrl>("ZelDialog", ControlXml(""), &form, nullptr, &screen);
    ASSERT_NE(dlg.control, nullptr);
    // The name the form file holds opens its dialog once the window is there.
    ASSERT_NE(dlg->GetDialog(), nullptr);
    EXPECT_EQ(dlg->GetDialog()->AsCDialog()->parentWidget(), dlg->GetHwnd());
    EXPECT_EQ(g_log, (std::vector<std::string>{"create TestFirst", "show TestFirst"}));

    g_log.clear();
    ASSERT_TRUE(dlg->SetPropA("DIALOGNAME", "TestA"));
    ASSERT_NE(dlg->GetDialog(), nullptr);
    QWidget* window = dlg->GetDialog()->AsCDialog();
    EXPECT_EQ(window->parentWidget(), dlg->GetHwnd());
    EXPECT_FALSE(window->isWindow());
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy TestFirst", "create TestA", "show TestA"}));

    // A second name gives the first dialog back before the second shows.
    g_log.clear();
    ASSERT_TRUE(dlg->SetPropA("DIALOGNAME", "TestB"));
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy TestA", "create TestB", "show TestB"}));
    SaveGalleryWidget("EmbedDialogCtrl", screen);

    // A name the library does not make leaves the window empty.
    g_log.clear();
    ASSERT_TRUE(dlg->SetPropA("DIALOGNAME", "Ghost"));
    EXPECT_EQ(dlg->GetDialog(), nullptr);
    EXPECT_EQ(g_log, std::vector<std::string>{"destroy TestB"});
    EXPECT_EQ(form.frame.destroyedDialogs, 3);

    // The control takes the dialog it holds with it.
    ASSERT_TRUE(dlg->SetPropA("DIALOGNAME", "TestC"));
    g_log.clear();
    dlg.holder.reset();
    EXPECT_EQ(g_log, std::vector<std::string>{"destroy TestC"});
}

TEST(DialogCtrl, DoubleClickRunsOnlyAHandlerTheFormNames) {
    for (const bool withHandler : {false, true}) {
        SCOPED_TRACE(withHandler ? "handler" : "no handler");
        QWidget screen;
        CFrameFormDouble form;
        CScriptRecorder script;
        auto dlg = LoadControl<CZelDialogCtrl>(
            "ZelDialog", ControlXml(withHandler ? "<EVENT NAME='DBLCLICK'>OnDbl</EVENT>" : ""), &form, &script,
            &screen);
        ASSERT_NE(dlg.control, nullptr);
        QWidget* window = dlg->GetHwnd();
        ASSERT_NE(window, nullptr);
        const QPointF at(20, 20);
        QMouseEvent click(QEvent::MouseButtonDblClick, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(window, &click);
        EXPECT_EQ(script.calls.size(), withHandler ? 1u : 0u);
        if (withHandler) {
            EXPECT_EQ(script.calls[0].first, "OnDbl");
            EXPECT_TRUE(script.calls[0].second.empty());
        }
    }
}

} // namespace
