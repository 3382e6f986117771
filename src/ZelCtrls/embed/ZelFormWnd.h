#pragma once
// The window that hosts an embedded screen inside a screen container (the sub-form control
// and the dynamic tab form control): it paints the screen's background and windowless controls,
// fits the screen to its size and hands dropped data to it.

#include "ZelCtrls/ZelCtrlsApi.h"

#include <QWidget>

class IZelForm;

class ZEL_CTRLS_API CZelFormWnd : public QWidget {
public:
    explicit CZelFormWnd(QWidget* parent = nullptr);

    // The embedded screen (null when none); the container owns it.
    void SetForm(IZelForm* form) { m_pForm = form; }
    IZelForm* GetForm() const { return m_pForm; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    IZelForm* m_pForm = nullptr;
};
