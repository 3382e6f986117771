// The shipped skin on a test dialog that has the login window's controls at their template
// places: both layouts and a skinned button, saved as gallery pictures, with checks that every
// control the skin shows lies on the window's shape.
#include "PelionLogin/BitmapDialog.h"
#include "PelionLogin/ButtonXP.h"
#include "PelionLogin/HtmlCtrl.h"
#include "PelionLogin/LoginCtrlIds.h"
#include "PelionLogin/LoginSkin.h"
#include "PelionLogin/SkinApply.h"

#include "ZelCommon/TextNumber.h"

#include "Gallery.h"
#include "LoginTestRoot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

using namespace login;

namespace {

enum Kind { Edit, Password, Check, Button, Static, Combo };
struct TemplateCtrl {
    int id;
    Kind kind;
    QRect dlu;
};
// The login window's controls in tab order, at their places in dialog units.
const TemplateCtrl kTemplate[] = {
    {IDC_EDIT_ID, Edit, {7, 7, 58, 12}},       {IDC_EDIT_PASSWD, Password, {7, 25, 58, 12}},
    {IDC_CHK_ID, Check, {75, 11, 8, 8}},       {IDC_CHK_PASSWD, Check, {75, 29, 8, 8}},
    {IDC_CHK_CERTPW, Check, {75, 47, 8, 8}},   {IDC_CHK_CERT, Check, {75, 65, 8, 8}},
    {IDC_LOGIN, Button, {189, 7, 40, 14}},     {IDC_EXIT, Button, {189, 23, 40, 14}},
    {IDC_SETTING, Button, {189, 39, 40, 14}},  {IDC_TRACERT, Button, {189, 55, 40, 14}},
    {IDC_STATUS, Static, {7, 114, 111, 9}},    {IDC_LOGO, Static, {108, 24, 40, 36}},
    {IDC_CHK_OFFLINE, Check, {75, 83, 8, 8}},  {IDC_HELP, Button, {189, 71, 40, 14}},
    {IDC_SKB, Button, {189, 89, 40, 14}},      {IDC_BROWSER_B, Static, {7, 42, 41, 8}},
    {IDC_BROWSER_N, Static, {7, 55, 41, 8}},   {IDC_BROWSER_L, Static, {7, 69, 40, 8}},
    {IDC_CHK_ANNOUNCE, Check, {75, 99, 8, 8}}, {IDC_VERSION, Combo, {7, 87, 48, 99}},
    {IDC_KEY, Button, {189, 106, 40, 14}},     {IDC_CALLME, Button, {146, 106, 38, 14}},
};

QWidget* MakeControl(const TemplateCtrl& ctrl, QWidget* parent) {
    QWidget* widget = nullptr;
    switch (ctrl.kind) {
    case Edit:
    case Password: {
        auto* edit = new QLineEdit(parent);
        if (ctrl.kind == Password) edit->setEchoMode(QLineEdit::Password);
        widget = edit;
        break;
    }
    case Check:
        widget = new QCheckBox(parent);
        break;
    case Button:
        widget = new CButtonXP(parent);
        break;
    case Static:
        widget = new QLabel(parent);
        break;
    case Combo: {
        auto* combo = new QComboBox(parent);
        for (const char* edition : {"完整版", "純期版", "純證版", "簡易版", "新簡易版"})
            combo->addItem(edition);
        widget = combo;
        break;
    }
    }
    // Verdana 9 dialog units: about 7 by 15 pixels per four and eight units.
    const QRect& r = ctrl.dlu;
    widget->setGeometry(r.x() * 7 / 4, r.y() * 15 / 8, r.width() * 7 / 4, r.height() * 15 / 8);
    CBitmapDialog::SetDlgCtrlID(widget, ctrl.id);
    return widget;
}

// The test dialog with the shipped skin applied and the three panes made, as the login window
// does it while it initialises.
struct SkinnedDialog {
    CBitmapDialog dialog;
    CLoginSkin skin;
    CHtmlCtrl paneB, paneN, paneL;

    SkinnedDialog() {
        for (const TemplateCtrl& ctrl : kTemplate)
            MakeControl(ctrl, &dialog);
        EXPECT_TRUE(ReadLoginSkinFile(CEnvMgr::GetDataDir() + "/DlgConf.xml", CEnvMgr::GetImageDir(), skin));
        ApplyLoginSkin(dialog, skin);
        const std::pair<CHtmlCtrl*, std::pair<int, const std::string*>> panes[] = {
            {&paneB, {IDC_BROWSER_B, &skin.htmlB}},
            {&paneN, {IDC_BROWSER_N, &skin.htmlN}},
            {&paneL, {IDC_BROWSER_L, &skin.htmlL}},
        };
        for (auto& [pane, place] : panes) {
            EXPECT_TRUE(pane->ReplaceStatic(place.first, &dialog));
            pane->Navigate(*place.second);
        }
        for (int id : {IDC_CHK_ID, IDC_HELP, IDC_CHK_OFFLINE})
            dialog.GetDlgItem(id)->hide();
        static_cast<QLabel*>(dialog.GetDlgItem(IDC_STATUS))->setText("初始化");
        dialog.show();
    }
    void Compact() {
        dialog.SetBackground(skin.backgroundCompact);
        paneB.hide();
        dialog.GetDlgItem(IDC_EXIT)->move(static_cast<int>(zel::TextToLong(skin.exitSX)),
                                          static_cast<int>(zel::TextToLong(skin.exitSY)));
        paneL.Navigate(skin.htmlL);
    }

    // Every shown control lies inside the window's shape.
    void ExpectControlsOnShape() const {
        const QRegion shape = dialog.mask();
        ASSERT_FALSE(shape.isEmpty());
        for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible()) continue;
            const QRect r = child->geometry();
            EXPECT_FALSE(r.isEmpty()) << CBitmapDialog::GetDlgCtrlID(child);
            EXPECT_TRUE(shape.contains(r.topLeft()) && shape.contains(r.bottomRight()))
                << CBitmapDialog::GetDlgCtrlID(child);
        }
    }
};

// The dialog as the user sees it: transparent outside its shape.
QImage Shot(QWidget& dialog) {
    QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&shot);
    painter.setClipRegion(QRegion(shot.rect()).subtracted(dialog.mask()));
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(shot.rect(), Qt::transparent);
    return shot;
}

} // namespace

TEST(LoginSkinGallery, NormalAndCompactLayouts) {
    SkinnedDialog skinned;
    CBitmapDialog& dialog = skinned.dialog;
    const QSize normalSize = dialog.size();
    ASSERT_GT(normalSize.width(), 524);
    ASSERT_GT(normalSize.height(), 474);
    EXPECT_EQ(normalSize, QSize(dialog.GetBackground().GetWidth(), dialog.GetBackground().GetHeight()));
    EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0)));    // rounded, magenta corners
    EXPECT_TRUE(dialog.mask().contains(QPoint(500, 465))); // the trading-hours link
    EXPECT_TRUE(skinned.paneB.isVisible());
    skinned.ExpectControlsOnShape();
    // Statics and check boxes show the background image through their own backgrounds.
    const QImage shot = Shot(dialog);
    const QImage& image = *dialog.GetBackground().GetSafeHandle();
    for (int id : {IDC_LOGO, IDC_CHK_ANNOUNCE}) {
        const QPoint corner = dialog.GetDlgItem(id)->geometry().topLeft();
        EXPECT_EQ(shot.pixel(corner), image.pixel(corner)) << id;
    }
    SaveGalleryImage("PelionLogin_normal", shot);

    const QPoint exitNormal = dialog.GetDlgItem(IDC_EXIT)->pos();
    skinned.Compact();
    EXPECT_LT(dialog.width(), normalSize.width());
    EXPECT_NE(dialog.GetDlgItem(IDC_EXIT)->pos(), exitNormal);
    EXPECT_FALSE(skinned.paneB.isVisible());
    skinned.ExpectControlsOnShape();
    SaveGalleryImage("PelionLogin_compact", Shot(dialog));
}

TEST(LoginSkinGallery, LoginButtonNormalAndHover) {
    CLoginSkin skin;
    ASSERT_TRUE(ReadLoginSkinFile(CEnvMgr::GetDataDir() + "/DlgConf.xml", CEnvMgr::GetImageDir(), skin));
    const CSkinControl& login = skin.controls.at(IDC_LOGIN);
    CButtonXP button;
    ASSERT_TRUE(button.SetImages(login.normalImage, login.hoverImage));
    ASSERT_FALSE(button.size().isEmpty());
    const QImage normal = button.grab().toImage();
    SaveGalleryImage("PelionLogin_button_normal", normal);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&button, &enter);
    const QImage hover = button.grab().toImage();
    SaveGalleryImage("PelionLogin_button_hover", hover);
    EXPECT_NE(normal, hover);
}
