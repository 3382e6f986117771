#pragma once
// The keeper: a window on the caller's thread that takes the file server's replies, and one
// worker per run that fetches the signed server table, every changed file and the master and
// account data, installs what may be replaced now and reports UM_VERSION_DONE.

#include "IVersionKeeper.h"
#include "VersionKeeper/FileExchange.h"
#include "VersionKeeper/TableDigests.h"
#include "winmsg/WinMsg.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CProgressDlg;

class CVersionKeeperImpl : public IVersionKeeper {
public:
    static constexpr int kReplyTimeOut = 25000;

    CVersionKeeperImpl();
    ~CVersionKeeperImpl() override;

    void Init(const std::string& userId, IZelCmpr* codec, int headerSize) override;
    int CheckVersion(const std::string& mainVersion) override;
    void SetAccountKey(const std::string& key) override;

    zel::HWND GetHwnd() const { return m_window->GetHwnd(); }
    int GetUserType() const { return m_userType; }
    // Tests shorten the reply time-out.
    void SetTimeOut(int milliseconds) { m_timeOut = milliseconds; }

private:
    int64_t OnMessage(const CMsg& msg);
    void OnReply(std::string_view packet);
    void OnTimeOut();
    void OnFinish(int result);
    void ReadUserType();

    void RunUpdate();
    void FinishFailed();
    bool FetchServerTable();
    bool DownloadFiles(CVersionInfoArray& list);
    bool FetchList(CVersionInfoArray& list, size_t start);
    bool ApplyFiles();
    void RequestFile(const std::string& path, const std::string& name);
    void SendFileRequest(const std::string& key, const std::string& segment);
    int WaitReply();
    bool Store(const std::string& path, const std::string& name, const std::string& sha256);
    bool WaitRetry(const std::string& message);
    bool InstallTable();
    bool VerifyAccountFile(const std::string& bytes, const std::string& stamp);
    void TellRefused();
    void Signal(int state);
    int State();
    template <class F> void OnUi(F f) {
        QMetaObject::invokeMethod(&m_context, std::move(f), Qt::QueuedConnection);
    }
    zel::HWND CommWindow() const;

    QObject m_context;
    std::unique_ptr<CMsgWindow> m_window;
    QPointer<CProgressDlg> m_dialog;
    QTimer m_timer;
    int m_timeOut = kReplyTimeOut;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled = false;
    int m_replyState = Pending;
    bool m_accountRequest = false; // the pending request is for the account file
    // The file server's challenge from its latest reply, for the next account-file proof.
    std::string m_challenge;
    int m_retry = 0;

    size_t m_currentFile = 0;
    std::thread m_worker;
    std::atomic<bool> m_workerEnded{false};
    bool m_restartNeeded = false;
    bool m_masterQueued = false;
    IZelCmpr* m_codec = nullptr;
    CFileReceiver m_receiver;
    std::string m_userId;
    // Read by the worker only; set before it starts and wiped after it ended.
    std::string m_accountKey;
    int m_headerSize = 0;
    int m_userType = 10;
    // Digests of the verified server table: "path/name" of ZELVER and DATAFILE entries.
    CTableDigests m_digests;
    // Worker only: the verified stamp of the fetched account file, and what the run refused.
    std::string m_accountStamp;
    std::vector<std::string> m_refused;
};
