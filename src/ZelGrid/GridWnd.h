#pragma once
// The grid's window: a plain widget that tells its grid when it goes away or the system
// settings change. Drawing and input reach the grid through it as they are added.

#include <QEvent>
#include <QWidget>

class CGridCtrl;

class CGridWnd : public QWidget {
public:
    CGridWnd(CGridCtrl* grid, QWidget* parent);
    ~CGridWnd() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    CGridCtrl* m_pGrid;
};
