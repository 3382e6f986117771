#pragma once
// The account combo's windows: the combo itself, painted as the closed combo of the forms (a
// text area with a black frame, a diagonal when nothing is selected, the drop button), its list
// items at the control's item height, and the find button "換" to its right.

#include <QAbstractButton>
#include <QComboBox>

#include <vector>

class CZelAccountComboCtrl;

class CAccountComboWnd : public QComboBox {
public:
    explicit CAccountComboWnd(CZelAccountComboCtrl* owner);

    // Drops the list showing only these rows (typed text that several accounts end with); the
    // other rows come back once the list closes.
    void ShowCandidates(const std::vector<int>& rows);
    void hidePopup() override;
    // The width of the drop button at the right of the text area.
    static int ThumbWidth();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QRect TextArea() const;
    void PlaceEditor();

    CZelAccountComboCtrl* m_pOwner;
};

class CAccountFindButton : public QAbstractButton {
public:
    CAccountFindButton(CZelAccountComboCtrl* owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CZelAccountComboCtrl* m_pOwner;
};
