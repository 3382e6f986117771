#pragma once
// The "輪" button of the stock code input: its menu chooses whether the box's rows are all codes
// or the recently used ones, and starts an automatic rotation that takes the next row every
// 3, 5, 10 or 20 seconds.

#include <QAbstractButton>

#include <string>
#include <vector>

class CZelCodeComboCtrl;
class QMenu;
class QTimer;

class CGroupButton : public QAbstractButton {
public:
    enum ListChoice { kAll = 0, kHistory = 1 };
    // Menu command ids.
    enum : int { kCmdHistory = 1000, kCmdAll = 1010, kCmdRotationOff = 5000, kCmdRotationLast = 5999 };

    explicit CGroupButton(QWidget* parent);
    ~CGroupButton() override;

    void SetOwner(CZelCodeComboCtrl* owner) { m_pOwner = owner; }
    int ListChoice() const { return m_nListChoice; }
    int Interval() const { return m_nInterval; }
    bool Rotating() const;

    // The recent codes of the three markets, newest first.
    void LoadGroupCodes(std::vector<std::string>& codes, std::vector<std::string>& names,
                        const std::string& market1, const std::string& market2, const std::string& market3);
    void StopRotation();
    // Fills a menu with the list choices and the rotation submenu, checked as they stand.
    void BuildGroupMenu(QMenu& menu);
    void OnMenuCommand(int id);
    // One rotation step.
    void OnTimer();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowGroupMenu();

    int m_nListChoice = kAll;
    int m_nInterval = 0;
    QTimer* m_pTimer;
    CZelCodeComboCtrl* m_pOwner = nullptr;
};
