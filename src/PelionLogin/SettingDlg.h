#pragma once
// The connection settings dialog: server and port chosen by hand or left automatic, HTTP mode,
// and the proxy with its test. It edits its own copy of the record; the caller reads it back
// after OK. The proxy test runs on a worker thread, one server and port at a time, so the
// dialog stays responsive; closing the dialog ends the test's connection first.

#include "ConnSettings.h"

#include <QDialog>

#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <utility>

class CIPAddressEdit;
class CProxySocketClient;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class CSettingDlg : public QDialog {
public:
    enum CtrlId : int {
        IDC_CHK_SERVER = 2015,
        IDC_PORT_LIST = 2017,
        IDC_SERVER_LIST = 2018,
        IDC_PORT_LABEL = 2019,
        IDC_SERVER_LABEL = 2020,
        IDC_CHK_PROXY = 2033,
        IDC_PROXY_IP = 2034,
        IDC_PROXY_PORT = 2035,
        IDC_PROXY_TEST = 2036,
        IDC_CHK_HTTP = 2037,
        IDC_PROXY_ID = 2038,
        IDC_PROXY_DOMAIN = 2039,
        IDC_PROXY_PWD = 2040,
        IDC_BY_ADDRESS = 2041,
        IDC_BY_DOMAIN = 2042,
    };

    explicit CSettingDlg(QWidget* parent = nullptr);
    ~CSettingDlg() override;

    void SetSettings(const ConnSettings& settings) { m_settings = settings; }
    const ConnSettings& GetSettings() const { return m_settings; }
    // Fills the controls from the record; exec and show do it themselves.
    void OnInitDialog();
    // Time-outs of the proxy test's connections, before and after they are made.
    void SetTestTimeouts(int beforeMs, int afterMs) { m_testTimeouts = {beforeMs, afterMs}; }
    bool IsTestRunning() const { return m_worker.joinable(); }

    QWidget* GetDlgItem(int id) const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TestJob;

    void BuildControls();
    void OnServerChoice();
    void OnUseProxy();
    void OnByAddress();
    void OnByDomain();
    void OnHttp();
    void OnOK();
    void OnProxyTest();
    void StartNextTest();
    void OnTestFinished(unsigned generation);
    void StopTest();
    void EnableServerLists(bool enable);
    void EnableProxyFields(bool enable);
    void ShowAddressMode();
    std::string ProxyHost() const;

    ConnSettings m_settings;
    bool m_bInitialised = false;
    bool m_bProxy = false;
    bool m_bHttp = true;
    int m_nAddressMode = 1;

    QCheckBox* m_chkServer = nullptr;
    QLabel* m_lblServers = nullptr;
    QListWidget* m_lstServers = nullptr;
    QLabel* m_lblPorts = nullptr;
    QComboBox* m_cmbPorts = nullptr;
    QCheckBox* m_chkHttp = nullptr;
    QCheckBox* m_chkProxy = nullptr;
    QPushButton* m_btnTest = nullptr;
    QRadioButton* m_rdoAddress = nullptr;
    QRadioButton* m_rdoDomain = nullptr;
    CIPAddressEdit* m_ipAddress = nullptr;
    QLineEdit* m_editDomain = nullptr;
    QLineEdit* m_editPort = nullptr;
    QLineEdit* m_editUser = nullptr;
    QLineEdit* m_editPassword = nullptr;

    std::pair<int, int> m_testTimeouts{10000, 60000};
    std::deque<std::pair<std::string, int>> m_pendingTests;
    std::unique_ptr<TestJob> m_job;
    unsigned m_nTestGeneration = 0; // a finished test's report names the test it belongs to
    std::thread m_worker;
};
