// The order screen as shipped: a refusal of its checks stays on the status line only until the
// user has put right the field it was about.
#include "CodeScreenFixture.h"

#include "IZelControl.h"
#include "IZelForm.h"

#include <QLineEdit>
#include <QTest>

namespace {

class OrderScreenTest : public CodeScreenTest {
protected:
    void SetUp() override {
        CodeScreenTest::SetUp();
        // The quote requests the screen asks, as installed (packed).
        std::filesystem::create_directories(Root() / "Request");
        std::filesystem::copy_file(std::string(ZEL_BINARY_DIR) + "/installation/Request/190001.fgx",
                                   Root() / "Request" / "190001.fgx",
                                   std::filesystem::copy_options::overwrite_existing);
        AddCode("stock", "2330  ", {{"Name", "台積電"}});
    }
    static std::string Status(IZelForm* form) {
        std::string text;
        form->GetProperty("Status.TEXT", text);
        return Utf8(text);
    }
    // Typed by the user into an edit of the screen, over what it held.
    static void Type(IZelForm* form, const char* name, const QString& text) {
        IZelControl* control = form->GetControl(name);
        ASSERT_NE(control, nullptr) << name;
        auto* edit = qobject_cast<QLineEdit*>(control->GetHwnd());
        if (!edit) edit = control->GetHwnd()->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr) << name;
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // The order button clicked: the screen's checks answer on its status line (and in a box).
    void Send(IZelForm* form) {
        QWidget* button = form->GetControl("Send")->GetHwnd();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        ASSERT_FALSE(PromptTexts().empty());
    }
};

} // namespace

TEST_F(OrderScreenTest, ARefusalGoesOnceItsFieldIsValid) {
    m_host->resize(420, 340);
    const Screen screen = Open(Big5(ReadFile(std::string(ZEL_SOURCE_DIR) + "/installation/Form/2101.xml")));
    IZelForm* form = screen.form;
    form->RunOnLoad();
    m_host->show();
    Fill(screen, "EXFORMVAR.CODE", {"2330"});
    Type(form, "Price", "580");

    // Not whole lots: refused, and the refusal stays while the quantity is still wrong.
    Type(form, "Qty", "1500");
    Send(form);
    const std::string lots = "委託股數須為整張（1000 股的倍數）";
    ASSERT_EQ(Status(form), lots);
    Type(form, "Qty", "2500");
    EXPECT_EQ(Status(form), lots);
    Type(form, "Qty", "2000");
    EXPECT_EQ(Status(form), "");

    // A price refused goes once the price is right; another field's edit leaves it.
    Type(form, "Price", "5x0");
    Send(form);
    ASSERT_EQ(Status(form), "委託價格不正確");
    Type(form, "Qty", "3000");
    EXPECT_EQ(Status(form), "委託價格不正確");
    Type(form, "Price", "580");
    EXPECT_EQ(Status(form), "");
}
