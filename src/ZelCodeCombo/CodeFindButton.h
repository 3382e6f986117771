#pragma once
// The "查" button of the stock code input: opens the stock code search dialog and puts the code
// chosen there into the code box, which selects it as if it had been typed.

#include <QAbstractButton>

class CZelCodeComboCtrl;

class CCodeFindButton : public QAbstractButton {
public:
    explicit CCodeFindButton(QWidget* parent);

    void SetOwner(CZelCodeComboCtrl* owner) { m_pOwner = owner; }
    void OnClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CZelCodeComboCtrl* m_pOwner = nullptr;
};
