// The password, change-password and sign confirmation dialogs: typed into as a user does, their
// OK rules, and the dialogs as the component shows them when a selection needs a password.

#include "Gallery.h"
#include "SigningEnv.h"
#include "TestPfx.h"
#include "BRDurododideATL/BRCapi.h"
#include "BRDurododideATL/SignDialogs.h"

#include "ZelCommon/paint/FontAlias.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

template <typename Widget = QWidget>
Widget* Control(QWidget& dialog, int id) {
    for (Widget* child : dialog.findChildren<Widget*>())
        if (child->property("ctrlId").toInt() == id)
            return child;
    return nullptr;
}

class SignDialogsTest : public ::testing::Test {
protected:
    SignDialogsTest() {
        EnsureWidgetApp();
        CFontAlias::Install(std::string(ZEL_SOURCE_DIR) + "/installation/Config/ZelFonts.conf");
    }
};

TEST_F(SignDialogsTest, PasswordOkFollowsTheLengthRange) {
    struct Case {
        int min, max;   // as preset
        int from, to;   // the range in effect
    } cases[] = {{4, 16, 4, 16}, {8, 6, 6, 8}, {0, 0, 4, 16}, {-3, 10, 4, 10}};
    for (const Case& c : cases) {
        CPasswordDlg dialog;
        dialog.SetRange(c.min, c.max);
        auto* edit = Control<QLineEdit>(dialog, 205);
        auto* ok = Control<QPushButton>(dialog, 1);
        ASSERT_TRUE(edit && ok);
        EXPECT_FALSE(ok->isEnabled()) << c.min;
        QTest::keyClicks(edit, QString(c.from - 1, 'x'));
        EXPECT_FALSE(ok->isEnabled()) << c.min;
        QTest::keyClicks(edit, "y");
        EXPECT_TRUE(ok->isEnabled()) << c.min;
        QTest::keyClicks(edit, QString(30, 'z'));
        EXPECT_EQ(dialog.Password().size(), c.to) << c.min;
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    }
}

TEST_F(SignDialogsTest, ChangePasswordNeedsEveryBoxAtTheMinimum) {
    CChangePasswordDlg dialog;
    auto* ok = Control<QPushButton>(dialog, 1);
    QLineEdit* edits[3] = {Control<QLineEdit>(dialog, 206), Control<QLineEdit>(dialog, 207),
                           Control<QLineEdit>(dialog, 208)};
    ASSERT_TRUE(ok && edits[0] && edits[1] && edits[2]);
    QTest::keyClicks(edits[0], "old1");
    QTest::keyClicks(edits[1], "new1");
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(edits[2], "oth");
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(edits[2], "r");  // differing texts are the caller's to refuse
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog.OldPassword(), "old1");
    EXPECT_EQ(dialog.NewPassword(), "new1");
    EXPECT_EQ(dialog.Confirmation(), "othr");
    SaveGalleryWidget("sign_change_password", dialog);

    // A first password: the old box goes and is not needed for OK; each label stays over its box.
    CChangePasswordDlg first;
    first.SetRange(8, 16);
    first.SetTexts("設定憑證密碼", "舊密碼", "新密碼(至少8碼)：", "再輸入一次：");
    first.HideOldPassword();
    auto* firstOk = Control<QPushButton>(first, 1);
    QTest::keyClicks(Control<QLineEdit>(first, 207), "12345678");
    QTest::keyClicks(Control<QLineEdit>(first, 208), "1234567");
    EXPECT_FALSE(firstOk->isEnabled());
    QTest::keyClicks(Control<QLineEdit>(first, 208), "8");
    EXPECT_TRUE(firstOk->isEnabled());
    EXPECT_FALSE(Control(first, 206)->isVisibleTo(&first));
    EXPECT_LT(Control(first, 210)->geometry().bottom(), Control(first, 207)->geometry().top());
    EXPECT_LT(Control(first, 211)->geometry().bottom(), Control(first, 208)->geometry().top());
    SaveGalleryWidget("sign_new_password", first);
}

TEST_F(SignDialogsTest, ConfirmationShowsTheWholeTextReadOnly) {
    CSignConfirmDlg dialog;
    QString content;
    for (int i = 0; i < 12; ++i)
        content += QString::fromUtf8("委託買進 2330 台積電 %1 張，價格 580 元\n").arg(i + 1);
    dialog.SetTexts(content, "0ABC12", "Q123456789-00-ACME", "20260101080000", "20270101075959");
    auto* box = Control<QPlainTextEdit>(dialog, 213);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->toPlainText(), content);
    QTest::keyClicks(box, "x");
    EXPECT_EQ(box->toPlainText(), content);
    for (int id : {214, 215, 216, 217})
        EXPECT_TRUE(Control<QLineEdit>(dialog, id)->isReadOnly()) << id;
    EXPECT_EQ(Control<QLineEdit>(dialog, 215)->text(), "Q123456789-00-ACME");
    // Fields that take no typing show the dialog's face behind their text, not an edit's base.
    dialog.show();
    const QRgb face = dialog.palette().color(QPalette::Window).rgb();
    ASSERT_NE(face, dialog.palette().color(QPalette::Base).rgb());
    EXPECT_EQ(box->viewport()->grab().toImage().pixel(box->viewport()->width() - 3, box->viewport()->height() - 3), face);
    for (int id : {214, 215, 216, 217}) {
        QLineEdit* field = Control<QLineEdit>(dialog, id);
        EXPECT_EQ(field->grab().toImage().pixel(field->width() - 4, field->height() / 2), face) << id;
    }
    SaveGalleryWidget("sign_confirm", dialog);
}

// Runs the action on the modal dialog once it shows.
void OnDialog(std::function<void(QDialog&)> action) {
    QTimer::singleShot(0, [action] {
        QTimer* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, action] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                action(*dialog);
            }
        });
        poll->start(10);
    });
}

TEST_F(SignDialogsTest, SelectionAsksForThePasswordInItsDialog) {
    SigningEnv env;
    testpfx::Authority ca{testpfx::KeyType::Rsa, "ACME CA", "ACME"};
    const testpfx::Identity user = ca.IssueIdentity(testpfx::UserSpec("Q123456789"));
    const std::string pfx = env.Dir().Write("user.pfx", testpfx::PfxBytes("pw123456", {&user})).string();
    BRCapi capi;

    OnDialog([](QDialog& dialog) {
        SaveGalleryWidget("sign_password", dialog);
        dialog.reject();
    });
    EXPECT_EQ(capi.selectUser3("Q123456789", "", pfx, ""), 5070);

    EXPECT_EQ(capi.presetPasswdForm("請輸入 Q123456789 的憑證密碼", "憑證密碼："), 0);
    EXPECT_EQ(capi.presetPasswdLengthRange(8, 6), 0);
    QString caption;
    OnDialog([&caption](QDialog& dialog) {
        caption = dialog.windowTitle();
        auto* edit = Control<QLineEdit>(dialog, 205);
        QTest::keyClicks(edit, "pw123456789");  // the preset range cuts it at 8
        SaveGalleryWidget("sign_password_preset", dialog);
        QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
    });
    EXPECT_EQ(capi.selectUser3("Q123456789", "", pfx, ""), 0);
    EXPECT_EQ(caption, QString::fromUtf8("請輸入 Q123456789 的憑證密碼"));

    // With the content alert on, the confirmation shows the text and the certificate.
    capi.alertTobeSignContent(1);
    QString shown, serial;
    OnDialog([&](QDialog& dialog) {
        shown = Control<QPlainTextEdit>(dialog, 213)->toPlainText();
        serial = Control<QLineEdit>(dialog, 214)->text();
        dialog.reject();
    });
    EXPECT_EQ(capi.signPkcs7v2("買進 2330", 0), "");
    EXPECT_EQ(capi.getErrorCode(), 5070);
    EXPECT_EQ(shown, QString::fromUtf8("買進 2330"));
    EXPECT_EQ(serial.toStdString(), capi.getCertSerial());
}

} // namespace
