#pragma once
// The trace-route window: the broker's servers from PelionData.xml in a drop-down list, a
// trace button and the list of trace lines. The trace runs on the worker; its lines arrive as
// queued calls. Without an ICMP layer the window still opens and says so.

#include "PingRequest.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace icmp {
class IIcmpEcho;
}
class CPingThread;
class INameLookup;
class QComboBox;
class QListWidget;
class QPushButton;

class CRouteTraceDlg : public QDialog {
public:
    enum CtrlId : int { IDC_LIST = 1000, IDC_TRACE = 1001, IDC_SERVERS = 1002 };
    static constexpr int kMaxLines = 1000;

    // echo null: no ICMP socket can be had ("Cannot Start Ping").
    CRouteTraceDlg(std::string target, std::unique_ptr<icmp::IIcmpEcho> echo, std::unique_ptr<INameLookup> names,
                   QWidget* parent = nullptr);
    ~CRouteTraceDlg() override;

    // Reads the servers and, with a listed target, starts its trace; exec and show do it.
    void OnInitDialog();
    // Appends a line, emptying the list first when it holds more than kMaxLines.
    void AddLine(const std::string& text);
    bool IsTracing() const;
    void ShowAbout();
    QWidget* GetDlgItem(int id) const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildControls();
    void ReadServers();
    void OnTrace();
    void StartTrace();
    void OnTraceDone();
    void EndWorker();

    std::string m_strTarget;
    std::vector<std::string> m_servers;
    bool m_bInitialised = false;
    bool m_bClosing = false;
    std::unique_ptr<CPingThread> m_worker;

    QComboBox* m_cmbServers = nullptr;
    QPushButton* m_btnTrace = nullptr;
    QListWidget* m_lstLines = nullptr;
};
