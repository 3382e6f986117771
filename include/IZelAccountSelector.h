#pragma once
// What the account picker (dialogs library) calls on the account combo that opened it. The combo
// hands itself over under the picker's key "CTRL" as this interface, so neither library depends
// on the other's class layout. Texts are engine text (Big5).

#include <QRect>

#include <string>
#include <vector>

class IZelAccountSelector {
public:
    // Kind 0: a group was chosen (text = its name). Kind 1: an account (text = its code, extra =
    // its label). Kind 2: the group of the account about to be chosen (empty when none).
    virtual void SetSelection(int kind, const std::string& text, const std::string& extra) = 0;
    // Raises the combo's SELCHANGE script event.
    virtual void FireSelChange() = 0;
    // The market letters whose accounts the combo lists.
    virtual void GetAccountMarkets(std::vector<std::string>& markets) const = 0;
    // The process-wide reload flag of the combo library: 1 after a RELOAD rebuilt the account
    // lists, so that the picker rebuilds its own. The argument is not looked at.
    virtual int GetReloadFlag(const std::string& unused) const = 0;
    virtual void SetReloadFlag(int flag) = 0;
    // The combo's account options: non-zero when set (the TSE, OTC and credit options).
    virtual int GetOptionTSE() const = 0;
    virtual int GetOptionOTC() const = 0;
    virtual int GetOptionCredit() const = 0;
    // The combo's rectangle on the screen, against which the picker places itself.
    virtual QRect GetComboScreenRect() const = 0;
    // Shows the first list item that begins with the label as the combo's selection, without
    // writing anything.
    virtual void SelectLabel(const std::string& label) = 0;
    // What the designer's data-set dialog writes: the market letters listed (DATA.ACCOUNTLIST)
    // and the three options (DATA.OPTION bits 0, 1 and 2).
    virtual void SetAccountMarkets(const std::vector<std::string>& markets) = 0;
    virtual void SetOptions(int tse, int otc, int credit) = 0;

protected:
    ~IZelAccountSelector() = default;
};
