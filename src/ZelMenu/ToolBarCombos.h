#pragma once
// The boxes that sit in the tool bars in place of buttons. They talk to the main window (the
// main procedure of the tool-bar window holding them) by WM_COMMAND and UM_OPEN_SCREEN.

#include <QComboBox>

#include <map>
#include <string>
#include <vector>

class IZelMenu;
class QAbstractItemView;
class QToolBar;
struct ZelMenu;
struct ZelToolBar;

// The screen-number box: a typed or picked screen number opens on its fourth character; the
// list is the history of opened screens, newest first.
class CComboBoxTR : public QComboBox {
public:
    static constexpr int kHistory = 11;
    explicit CComboBoxTR(QToolBar* bar);

    void SetZelMenu(IZelMenu* menu) { m_pMenu = menu; }
    void OpenCode(const std::string& code);
    // Puts a screen at the top of the history (once).
    void AddHistory(const ZelMenu* node);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The list opens as wide as its longest entry, so that no screen name is elided.
    void showPopup() override;

private:
    void InsertTop(const std::string& text);
    // Makes a list of the history as wide as its longest entry.
    void FitList(QAbstractItemView* list) const;
    QToolBar* m_pBar;
    IZelMenu* m_pMenu = nullptr;
    bool m_bOpening = false;
};

// The address box: an address goes to the main window as its item's text; at most 18 kept.
class CComboBoxURL : public QComboBox {
public:
    static constexpr int kHistory = 18;
    explicit CComboBoxURL(QToolBar* bar);

    void SetZelMenu(IZelMenu* menu) { m_pMenu = menu; }
    void SetItem(ZelToolBar* item) { m_pItem = item; }
    void OpenText(const std::string& text);
    void AddHistory(std::string text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolBar* m_pBar;
    IZelMenu* m_pMenu = nullptr;
    ZelToolBar* m_pItem = nullptr;
    bool m_bBusy = false;
};

// The code box: an editable box with nothing of its own.
class CComboBoxCode : public QComboBox {
public:
    explicit CComboBoxCode(QWidget* parent);
};

// The account box: the accounts of the code table's "account" market, each once.
class CComboBoxAccount : public QComboBox {
public:
    struct Record {
        int pos = -1;
        std::string name, phone, cellPhone, name2, phone2, cellPhone2;
    };
    explicit CComboBoxAccount(QToolBar* bar);

    void Fill();
    void Select(const std::string& key);
    // Six strings: the account and its phone, cell phone, second name, phone and cell phone.
    void Update(const std::vector<std::string>& fields);
    static std::string DisplayText(const std::string& key, const Record& record);

private:
    void Relist();
    QToolBar* m_pBar;
    std::map<std::string, Record> m_mapAccount;
};
