#pragma once
// A form shown outside a screen frame: a modal or modeless dialog, or the child dialog of the
// main window's dialog bar. The dialog makes and owns the form and its script engine through
// the form main frame, sizes itself to the form, hands painting, keys and the right button to
// the form first and lets the form's ONCLOSING script refuse a close.

#include "IZelFormDlg.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

class IZelScript;

class CZelFormDlgImpl : public QDialog, public IZelFormDlg {
public:
    CZelFormDlgImpl();
    ~CZelFormDlgImpl() override;

    int Create(const std::string& formFile, const std::string& caption, IZelMainFrame* frame,
               const std::vector<std::string>* inArgs, const std::vector<std::string>* styles) override;
    std::vector<std::string>& GetInArgs() override { return m_arrInArgs; }
    void SetInArgs(const std::vector<std::string>* args) override;
    std::vector<std::string>& GetOutArgs() override { return m_arrOutArgs; }
    void SetOutArgs(const std::vector<std::string>* args) override;
    std::string GetCaption() override { return m_strCaption; }
    void SetCaption(const std::string& caption) override;
    int DoModal(std::vector<std::string>* outArgs) override;
    int DoModeless(QWidget* parent, int hidden) override;
    int OpenModeless(QWidget* parent, const std::string& formFile, const std::string& caption,
                     IZelMainFrame* frame) override;
    QWidget* GetSafeHwnd() override { return m_bWindow ? this : nullptr; }
    CRect GetFormRect() override;
    void MoveWindow(int x, int y, int width, int height, int repaint) override;
    void SetPosition(int use, int x, int y) override;
    void CloseDialog(int result) override;
    // Null once the dialog closed, also while the release of its form still waits.
    IZelForm* GetForm() override { return m_bReleaseDue ? nullptr : m_pForm; }
    void RunGlobalMessage(const std::string& target, const std::string& value) override;

    // The style bits the DLG_ words gave (0 when none were given).
    uint32_t GetStyle() const { return m_dwStyle; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window comes up: the form opens on it, the dialog takes its size and place, the
    // caption and ONLOAD follow.
    void OnInitDialog(QWidget* parent);
    void PlaceWindow(QWidget* parent, uint32_t style);
    // The close protocol of Escape and the close button: the form's script may refuse.
    void TryClose();
    // The window goes: the form and its engine are given back; a modeless dialog outside a
    // bar frees itself. Under a running script call, which may still hold the form, its
    // variables or its controls, the form is only unregistered at once and the rest waits until
    // no call runs.
    void DestroyWindow();
    void FinishDestroy();
    void ReleaseForm();
    bool OwnsWidget(QObject* object) const;
    // Keys reach the form first; 1 when the key was used up.
    bool PreTranslateKey(QKeyEvent* key);

    std::string m_strFileName;
    std::string m_strCaption;
    IZelMainFrame* m_pMainFrame = nullptr;
    IZelForm* m_pForm = nullptr;
    IZelScript* m_pScript = nullptr;
    std::vector<std::string> m_arrInArgs;
    std::vector<std::string> m_arrOutArgs;
    uint32_t m_dwStyle = 0;
    uint32_t m_dwRemoveStyle = 0;
    int m_bBarMode = 0;
    int m_bPosition = 0;
    int m_nX = -1;
    int m_nY = -1;
    int m_bModal = 1;
    int m_bHidden = 0;
    int m_bThin = 0;
    // Whether the window is up (between OnInitDialog and DestroyWindow).
    bool m_bWindow = false;
    // The window went under a running script call: the form and engine wait for their release.
    bool m_bReleaseDue = false;
    // The window the dialog was opened over; a modal dialog ends when it goes.
    QPointer<QWidget> m_pOwner;
};
