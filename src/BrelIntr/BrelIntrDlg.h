#pragma once
// The mini-quote window: a small top-most tool window showing one form of the screen framework.
// Its caption is fixed at creation; Escape and the close box only hide it; copy-data sent to its
// window id goes on to the main window.

#include <QDialog>

#include <memory>
#include <string>

#include "winmsg/WinMsg.h"

class IZelForm;
class IZelMainFrame;
class IZelScript;

class CBrelIntrDlg : public QDialog {
public:
    // mainWnd: where copy-data sent to this window goes on to.
    CBrelIntrDlg(QWidget* parent, zel::HWND mainWnd);
    ~CBrelIntrDlg() override;

    // Makes the form and its script engine through the frame and names the form's file; false
    // when the frame gives none.
    bool PrepareForm(const std::string& formPath, const std::string& caption, IZelMainFrame* frame);
    // Opens the form in this (hidden) window and sizes and places the window; false without a form.
    bool OnInitDialog();
    // Places the window at the bottom-right corner of its screen's available area.
    void PlaceAtCorner();
    zel::HWND GetHwnd() const { return m_window.GetHwnd(); }
    IZelForm* Form() const { return m_pZelForm; }
    const std::string& Caption() const { return m_strCaption; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void accept() override {}

private:
    int64_t OnMessage(const CMsg& msg);
    void ReleaseForm();
    bool OwnsWidget(QObject* object) const;

    IZelMainFrame* m_pZelMainFrame = nullptr;
    IZelForm* m_pZelForm = nullptr;
    IZelScript* m_pZelScript = nullptr;
    std::string m_strCaption;
    zel::HWND m_mainWnd = 0;
    bool m_bSettingCaption = false;
    bool m_bPlaced = false;
    CMsgWindow m_window;
};
