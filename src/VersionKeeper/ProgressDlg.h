#pragma once
// The version manager's progress window: status line, file in transfer, a counter and bar over
// all files, a bar for the current file, and Retry and Cancel, which report to the keeper window
// with UM_PROGRESS_ACTION (lParam 1 Retry, 2 Cancel) and leave the window open.

#include "winmsg/WinMsg.h"

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

constexpr uint32_t UM_PROGRESS_ACTION = 2036;

class CProgressDlg : public QDialog {
public:
    enum : int {
        IDD = 9000,
        IDC_STATUS = 9000,
        IDC_ALL_BAR = 9001,
        IDC_FILE_BAR = 9002,
        IDC_COUNTER = 9003,
        IDC_SECOND = 9004,
        IDC_FILE_NAME = 9005,
        IDC_RETRY = 4002,
        IDC_CANCEL = 2,
    };
    static constexpr int kActionRetry = 1;
    static constexpr int kActionCancel = 2;

    // Created hidden; owner receives the button actions.
    explicit CProgressDlg(zel::HWND owner, QWidget* parent = nullptr);

    // Texts are engine text (Big5).
    void SetStatus(const std::string& text);
    // Shows the name without a final ".gz".
    void SetFileName(const std::string& name);
    void ResetFileBar();
    void SetTotal(int total);
    // Moves the file bar forward to the percentage received, never back and never past 100.
    void AddReceived(int bytes);
    void SetFileCount(uint16_t count);
    void NextFile();
    // "cancel" or "retry" in any case; other words do nothing.
    void EnableButton(const std::string& button, bool enable);

    void OnRetry();
    void OnCancel();

protected:
    // Esc and closing the window come here: they act as Cancel and the window stays.
    void reject() override { OnCancel(); }

private:
    QLabel* AddLabel(int id, const QString& text, int x, int y, int w, int h, Qt::Alignment align);
    QProgressBar* AddBar(int id, int x, int y, int w, int h);
    QPushButton* AddButton(int id, const QString& text, int x, int y, int w, int h);
    void ShowCounter(int position);

    uint16_t m_fileCount = 0;
    int64_t m_total = 0; // 64-bit so that percent arithmetic of large files cannot overflow
    int64_t m_received = 0;
    QLabel* m_counter = nullptr;
    QLabel* m_fileName = nullptr;
    QLabel* m_second = nullptr;
    QLabel* m_status = nullptr;
    zel::HWND m_owner = 0;
    QProgressBar* m_fileBar = nullptr;
    QProgressBar* m_allBar = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_cancel = nullptr;
};
