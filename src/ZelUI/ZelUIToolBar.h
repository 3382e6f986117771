#pragma once
// The tool-bar window: a QToolBar whose buttons the tool-bar module makes, each a QAction whose
// data is its command id. A triggered button sends WM_COMMAND with that id to the main window.

#include "ZelUIApi.h"

#include <QToolBar>

class IZelMainProc;

class ZEL_UI_API CZelUIToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CZelUIToolBar(QWidget* parent = nullptr);

    void SetMainFrame(IZelMainProc* mainProc) { m_pMainProc = mainProc; }
    IZelMainProc* GetMainProc() const { return m_pMainProc; }
    // Which of the main frame's tool bars this window shows.
    void SetTBIndex(int index) { m_nTBIndex = index; }
    int GetTBIndex() const { return m_nTBIndex; }
    // The command id of a button's action; 0 for anything else.
    static int CommandOf(const QAction* action);

private:
    void OnAction(QAction* action);

    IZelMainProc* m_pMainProc = nullptr;
    int m_nTBIndex = -1;
};
