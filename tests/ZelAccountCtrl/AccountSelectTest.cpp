// What a choice in the account combo does: the four variables, the keyboard, typed account
// numbers, SETCURSEL, the most-recently-used order across combos, the saved default account, the
// find button's exchange with the picker and a staff user's extras.

#include "AccountComboFixture.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

std::vector<ZelAccInfo> Accounts() {
    return {Acc("甲組", "S", "9A95", "1234567", "王小明"),
            Acc("甲組", "F", "F029000", "0100201", "王小明", "N", "N", "N", "FF0290000100209"),
            Acc("乙組", "S", "9A95", "7654321", "陳美玲", "Y"),
            Acc("", "S", "9A96", "2234567", "林志豪")};
}

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const std::string kStocks = "<DATA><ACCOUNTLIST>S</ACCOUNTLIST></DATA>";
const std::string kAll = "<DATA><ACCOUNTLIST>S^F</ACCOUNTLIST></DATA>";

} // namespace

class AccountSelect : public AccountComboFixture {
protected:
    void SetUp() override {
        AccountComboFixture::SetUp();
        SetAccounts(Accounts());
    }
    std::string Vars() {
        std::string text = Var("GRP") + "|" + Var("ACC") + "|" + Var("GPACC") + "|";
        for (const std::string& code : Values("ACCBYGRP"))
            text += code + ",";
        return text;
    }
};

TEST_F(AccountSelect, AnAccountOrAGroupWritesTheFourVariables) {
    CZelAccountComboCtrl& accounts = MakeCombo("<ACCOUNTTYPE>0</ACCOUNTTYPE>" + kAll);
    m_form.vars["ACCBYGRP"].SetStr("old", 0);
    Pick(accounts, 2);
    EXPECT_EQ(Vars(), "|S9A95   7654321|0|");
    EXPECT_EQ(accounts.Combo()->itemText(0), Q("9A95-7654321-陳美玲"));
    EXPECT_EQ(m_script.Count("OnSel"), 1);

    CZelAccountComboCtrl& groups = MakeCombo("<ACCOUNTTYPE>2</ACCOUNTTYPE>" + kStocks);
    ASSERT_EQ(Items(groups), (QStringList{Q("全部"), Q("甲組"), Q("乙組")}));
    Pick(groups, 1);
    // The group's accounts of the allowed markets only.
    EXPECT_EQ(Vars(), B5("甲組") + "||1|S9A95   1234567,");
    EXPECT_EQ(Items(groups), (QStringList{Q("甲組"), Q("全部"), Q("乙組")}));
    Pick(groups, 1);
    EXPECT_EQ(Vars(), B5("全部") + "||1|S9A95   7654321,S9A95   1234567,S9A96   2234567,");
    // The script saw the values written.
    EXPECT_EQ(m_script.events.back().function, "OnSel");
    EXPECT_EQ(m_script.events.back().gpAcc, "1");
    // Only a staff user's choice reaches the tool bar of accounts.
    EXPECT_TRUE(m_frame.accountBar.selected.empty());
}

TEST_F(AccountSelect, UpAndDownWrapAndWriteWithoutReorderingOrSelChange) {
    CZelAccountComboCtrl& combo = MakeCombo("<ACCOUNTTYPE>3</ACCOUNTTYPE>" + kStocks);
    const QStringList order = Items(combo);
    ASSERT_EQ(combo.Combo()->currentIndex(), 0);
    Key(combo, Qt::Key_Up);
    EXPECT_EQ(combo.Combo()->currentIndex(), 2);
    EXPECT_EQ(Var("ACC"), "S9A96   2234567");
    Key(combo, Qt::Key_Down);
    EXPECT_EQ(combo.Combo()->currentIndex(), 0);
    EXPECT_EQ(Var("ACC"), "S9A95   1234567");
    Key(combo, Qt::Key_Down);
    EXPECT_EQ(Var("ACC"), "S9A95   7654321");
    EXPECT_EQ(Items(combo), order);
    EXPECT_EQ(m_script.Count("OnSel"), 0);
}

TEST_F(AccountSelect, TypedAccountNumbersAndGroupNames) {
    CZelAccountComboCtrl& combo = MakeCombo("<COMBOSTYLE>1</COMBOSTYLE><ACCOUNTTYPE>0</ACCOUNTTYPE>" + kAll);
    ASSERT_TRUE(combo.Combo()->isEditable());

    // One account ends so: chosen, its label shown.
    TypeAndEnter(combo, "1234567");
    EXPECT_EQ(Var("ACC"), "S9A95   1234567");
    EXPECT_EQ(Var("GPACC"), "0");
    EXPECT_EQ(combo.Combo()->lineEdit()->text(), Q("9A95-1234567-王小明"));
    EXPECT_EQ(m_script.Count("OnEnter"), 1);

    // Two accounts end so: none is guessed, the open list offers just the two.
    m_form.vars["ACC"].SetStr("kept", 0);
    TypeAndEnter(combo, "234567");
    EXPECT_EQ(Var("ACC"), "kept");
    QListView* list = qobject_cast<QListView*>(combo.Combo()->view());
    ASSERT_TRUE(list->window()->isVisible());
    QStringList offered;
    for (int row = 0; row < combo.Combo()->count(); ++row)
        if (!list->isRowHidden(row)) offered << combo.Combo()->itemText(row);
    EXPECT_EQ(offered, (QStringList{Q("9A95-1234567-王小明"), Q("9A96-2234567-林志豪")}));
    combo.Combo()->hidePopup();
    EXPECT_FALSE(list->isRowHidden(1));

    // The end of a futures sub-account: its broker, its number and the account's name.
    TypeAndEnter(combo, "0100209");
    EXPECT_EQ(Var("ACC"), "FF0290000100209");
    EXPECT_EQ(combo.Combo()->lineEdit()->text(), Q("F029000-0100209-王小明"));

    // A group name chooses the group; in an account list a group entry comes on top.
    TypeAndEnter(combo, Q("乙組"));
    EXPECT_EQ(Vars(), B5("乙組") + "||1|S9A95   7654321,");
    EXPECT_EQ(combo.Combo()->itemText(0), Q("乙組"));

    // An account of a market the combo does not list is not chosen by typing.
    CZelAccountComboCtrl& stocks = MakeCombo("<COMBOSTYLE>1</COMBOSTYLE><ACCOUNTTYPE>3</ACCOUNTTYPE>" + kStocks);
    m_form.vars["ACC"].SetStr("kept", 0);
    TypeAndEnter(stocks, "0100201");
    EXPECT_EQ(Var("ACC"), "kept");

    // Longer than every account: nothing.
    m_form.vars["ACC"].SetStr("kept", 0);
    TypeAndEnter(combo, "999999999999999999");
    EXPECT_EQ(Var("ACC"), "kept");
    EXPECT_TRUE(m_frame.proc.added.empty());
}

TEST_F(AccountSelect, SetCurSelSelectsAccountsAndGroupsAndNothingElse) {
    CZelAccountComboCtrl& combo = MakeCombo("<ACCOUNTTYPE>0</ACCOUNTTYPE>" + kAll);
    // The market letter is not compared.
    combo.ExecProp("SETCURSEL", "X9A95   7654321");
    EXPECT_EQ(Var("ACC"), "S9A95   7654321");
    EXPECT_EQ(combo.Combo()->itemText(0), Q("9A95-7654321-陳美玲"));
    EXPECT_EQ(combo.Combo()->currentIndex(), 0);

    const QStringList before = Items(combo);
    combo.ExecProp("SETCURSEL", "S0000000nothing");
    EXPECT_EQ(Var("ACC"), "S9A95   7654321");
    EXPECT_EQ(Items(combo), before);

    combo.ExecProp("SETCURSEL", B5("甲組"));
    EXPECT_EQ(Vars(), B5("甲組") + "||1|S9A95   1234567,FF0290000100201,");
}

TEST_F(AccountSelect, FindItemTakesTheExactLabelBeforeALongerOne) {
    SetAccounts({Acc("", "S", "9A95", "1234567", "王小明二"), Acc("", "S", "9A95", "1234567", "王小明")});
    SetAccounts({Acc("", "S", "9A95", "1234567", "王小明二"), Acc("", "S", "9A95", "7654321", "王")});
    CZelAccountComboCtrl& combo = MakeCombo("<ACCOUNTTYPE>3</ACCOUNTTYPE>" + kStocks);
    EXPECT_EQ(combo.FindItem(0, B5("9A95-1234567-王小明")), 0);
    EXPECT_EQ(combo.FindItem(0, B5("9A95-7654321-王")), 1);
    EXPECT_EQ(combo.FindItem(0, ""), 0);
    EXPECT_EQ(combo.FindItem(1, B5("9A95-1234567")), -1);
}

TEST_F(AccountSelect, APickComesFirstInCombosMadeLater) {
    CZelAccountComboCtrl& first = MakeCombo("<ACCOUNTTYPE>3</ACCOUNTTYPE>" + kStocks);
    Pick(first, 1);
    CZelAccountComboCtrl& later = MakeCombo("<ACCOUNTTYPE>0</ACCOUNTTYPE>" + kAll);
    EXPECT_EQ(later.Combo()->itemText(0), Q("9A95-7654321-陳美玲"));
    EXPECT_EQ(later.Combo()->currentIndex(), 0);
    EXPECT_EQ(Var("ACC"), "S9A95   7654321");
}

TEST_F(AccountSelect, TheSavedDefaultAccountOutlastsLaterPicks) {
    m_frame.proc.accFlag = "1";
    m_frame.proc.accountS = "S9A96   2234567";
    CZelAccountComboCtrl& first = MakeCombo("<ACCOUNTTYPE>3</ACCOUNTTYPE>" + kStocks);
    EXPECT_TRUE(first.SavedDefaultMode());
    EXPECT_EQ(Var("ACC"), "S9A96   2234567");
    EXPECT_EQ(first.Combo()->itemText(0), Q("9A96-2234567-林志豪"));
    Pick(first, 2);
    EXPECT_EQ(Var("ACC"), first.OwnList()[0].code);
    EXPECT_NE(Var("ACC"), "S9A96   2234567");
    MakeCombo("<ACCOUNTTYPE>3</ACCOUNTTYPE>" + kStocks);
    EXPECT_EQ(Var("ACC"), "S9A96   2234567");
}

TEST_F(AccountSelect, TheFindButtonHandsThePickerTheComboAndTakesItsChoice) {
    CZelAccountComboCtrl& combo = MakeCombo("<ACCOUNTTYPE>1</ACCOUNTTYPE>" + kAll);
    m_frame.picker.whileOpen = [](IZelAccountSelector* selector) {
        ASSERT_NE(selector, nullptr);
        std::vector<std::string> markets;
        selector->GetAccountMarkets(markets);
        EXPECT_EQ(markets, (std::vector<std::string>{"S", "F"}));
        EXPECT_FALSE(selector->GetComboScreenRect().isEmpty());
        selector->SetSelection(2, B5("乙組"), "");
        selector->SetSelection(1, "S9A95   7654321", B5("9A95-7654321-陳美玲"));
        selector->SelectLabel(B5("9A95-7654321-陳美玲"));
    };
    combo.FindButton()->click();
    EXPECT_EQ(m_frame.created, std::vector<std::string>{"ZelAccountDlg"});
    EXPECT_EQ(m_frame.destroyed, std::vector<std::string>{"ZelAccountDlg"});
    EXPECT_EQ(m_frame.picker.given["TYPE"], "1");
    EXPECT_EQ(m_frame.picker.given["ACCOUNT"], "S9A95   1234567");
    EXPECT_EQ(m_frame.picker.given["GROUP"], "");
    EXPECT_EQ(m_frame.picker.pointers["FORM"], static_cast<void*>(static_cast<IZelForm*>(&m_form)));
    EXPECT_EQ(Vars(), B5("乙組") + "|S9A95   7654321|0|S9A95   7654321,");
    EXPECT_EQ(combo.Combo()->currentText(), Q("9A95-7654321-陳美玲"));
}

TEST_F(AccountSelect, AStaffUserTypesAccountsToAdd) {
    m_frame.proc.user.m_nLoginKind = 2;
    CZelAccountComboCtrl& combo = MakeCombo("<COMBOSTYLE>0</COMBOSTYLE><ACCOUNTTYPE>3</ACCOUNTTYPE>" + kStocks);
    EXPECT_TRUE(combo.Combo()->isEditable());
    // Not a number: nothing is sent, but the text is kept.
    TypeAndEnter(combo, "abc");
    EXPECT_TRUE(m_frame.proc.added.empty());
    TypeAndEnter(combo, "0000777");
    EXPECT_EQ(m_frame.proc.added, std::vector<std::string>{"0|9A95|0000777"});
    EXPECT_EQ(combo.PendingText(), "0000777");
    // The main application adds the account and broadcasts RELOAD "1": the pending text is chosen.
    std::vector<ZelAccInfo> more = Accounts();
    more.push_back(Acc("", "S", "9A95", "0000777", "新戶"));
    SetAccounts(more);
    combo.ExecProp("RELOAD", "1");
    EXPECT_EQ(Var("ACC"), "S9A95   0000777");
    EXPECT_EQ(combo.Combo()->itemText(0), Q("9A95-0000777-新戶"));
    EXPECT_GE(m_script.Count("OnSel"), 1);
    ASSERT_FALSE(m_frame.accountBar.selected.empty());
    EXPECT_EQ(m_frame.accountBar.selected.back(), "S9A95   0000777");
}

TEST_F(AccountSelect, ThePickerOfTheDialogsLibraryFillsTheCombo) {
    m_frame.realPicker = true;
    CZelAccountComboCtrl& combo = MakeCombo("<ACCOUNTTYPE>0</ACCOUNTTYPE>" + kAll);
    QTimer::singleShot(0, [this, &combo] {
        auto* picker = dynamic_cast<CZelAccountDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        // Placed right under the combo, as the user sees the two.
        const QRect comboArea = combo.GetComboScreenRect();
        EXPECT_EQ(picker->geometry().left(), comboArea.left());
        EXPECT_GT(picker->geometry().top(), comboArea.bottom());
        QImage both(std::max(picker->width(), m_window.width()), comboArea.height() + 1 + picker->height(),
                    QImage::Format_RGB32);
        both.fill(Qt::lightGray);
        QPainter painter(&both);
        painter.drawPixmap(0, 0, m_window.grab(QRect(m_window.mapFromGlobal(comboArea.topLeft()),
                                                      QSize(m_window.width(), comboArea.height()))));
        painter.drawPixmap(0, comboArea.height() + 1, picker->grab());
        painter.end();
        SaveGalleryImage("account_picker_under_combo", both);
        // 乙組, then its account.
        picker->GroupListBox()->SetCurSel(3);
        picker->AccountListBox()->SetCurSel(1);
        picker->AccountButton()->click();
    });
    combo.FindButton()->click();
    EXPECT_EQ(m_frame.destroyed, std::vector<std::string>{"ZelAccountDlg"});
    EXPECT_EQ(Vars(), B5("乙組") + "|S9A95   7654321|0|S9A95   7654321,");
    EXPECT_EQ(combo.Combo()->currentText(), Q("9A95-7654321-陳美玲"));
}
