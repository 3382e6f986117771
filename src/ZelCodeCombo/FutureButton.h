#pragma once
// The small market buttons of the futures and option code input: "期", "外" and "個" drop down
// a menu of their market's futures contracts grouped by product; "權" and "歐" open the option
// chain picker, which their owner connects to their click.

#include <QAbstractButton>

#include <string>
#include <vector>

// The contract menu of a futures button as it will be shown: the top items, then one submenu
// per product. Texts are engine text; an entry with id 0 is a separator.
struct FutureMenuEntry {
    std::string text;
    int id = 0;
};
struct FutureMenuGroup {
    std::string key;
    std::string caption;
    std::vector<FutureMenuEntry> items;
};
struct FutureMenu {
    std::vector<FutureMenuEntry> top;
    std::vector<FutureMenuGroup> groups;
};

class CZelFuOptComboCtrl;
class QMenu;

class CMarketButton : public QAbstractButton {
public:
    CMarketButton(QWidget* parent, const QString& caption);

    void SetOwner(CZelFuOptComboCtrl* owner) { m_pOwner = owner; }
    void SetMarket(const std::string& market) { m_strMarket = market; }
    const std::string& Market() const { return m_strMarket; }

protected:
    void paintEvent(QPaintEvent* event) override;

    CZelFuOptComboCtrl* m_pOwner = nullptr;
    std::string m_strMarket;
};

class CFutureButton : public CMarketButton {
public:
    // Mode 0 domestic futures "期", 1 second futures market "外", 2 stock futures "個".
    CFutureButton(QWidget* parent, int mode);

    int Mode() const { return m_nMode; }
    // The owner's contract lists for this button's market, in code-table order.
    void SetCodeArrays(const std::vector<std::string>& codes, const std::vector<std::string>& names,
                       const std::vector<std::string>& sequences);
    const std::vector<std::string>& Codes() const { return m_arrCodes; }

    static constexpr int kFirstContractId = 5000;
    static constexpr int kFuturesPickerId = 17001;
    // The menu from the contract lists as they stand, products ordered by cmb/future_code_sort.txt.
    FutureMenu BuildMenu() const;
    // Adds the model's items and submenus to menu; each command's id is its action's data.
    static void FillMenu(QMenu& menu, const FutureMenu& model);
    // A menu command: a contract id sets its code into the owner's field; the picker id opens
    // the owner's futures picker.
    void OnCommand(int id);

private:
    void OnClicked();

    int m_nMode;
    std::vector<std::string> m_arrCodes;
    std::vector<std::string> m_arrNames;
    std::vector<std::string> m_arrSequences;
};
