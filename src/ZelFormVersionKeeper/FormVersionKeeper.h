#pragma once
// The form version keeper: checks form files against the form version table, downloads newer
// ones and the master data files through the communications window (TR "30002"), and installs
// only what matches its signed digest. Requests go to the communications window as copy-data
// id 6; the result comes back through the main program and the form main frame as copy-data
// id 5 to the keeper's window. Each request waits in a nested event loop, so the user interface
// keeps working; a request made during that wait waits for the running one to end.

#include "FormVersionTable.h"
#include "IZelFormVersionKeeper.h"
#include "VersionKeeper/TableDigests.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMsgWindow;
class CRequestResult;
class IZelDialog;
class QEventLoop;
struct CMsg;

class CZelFormVersionKeeperImpl : public IZelFormVersionKeeper {
public:
    static constexpr int kReplyLimitMs = 30000;

    // The window is made here, on the UI thread; replyLimitMs is the wait for each reply.
    explicit CZelFormVersionKeeperImpl(int replyLimitMs = kReplyLimitMs);
    ~CZelFormVersionKeeperImpl() override;
    CZelFormVersionKeeperImpl(const CZelFormVersionKeeperImpl&) = delete;
    CZelFormVersionKeeperImpl& operator=(const CZelFormVersionKeeperImpl&) = delete;

    bool Init(QWidget* parent, IZelMainFrame* frame) override;
    int UpdateForms(const std::string& formPath) override;
    int DownloadMasterFiles() override;
    int DownloadFiles(std::vector<std::string>* fileNames) override;

    uint32_t GetHwnd() const;

private:
    enum Mode { kModeForm, kModeMaster };
    // One master file of a download: what the replies announced and the offset to ask next.
    struct CChunkInfo {
        int64_t fileSize = 0;
        int64_t chunkSize = 0;
        int64_t nextOffset = 0;
    };
    using CChunkTable = std::map<std::string, CChunkInfo>;
    // Handles the reply of the request in flight; returns its status and may set the error text.
    using ReplyHandler = std::function<int(const CRequestResult& result, std::string& error)>;
    struct CPending {
        int status = 0;
        std::string error;
        ReplyHandler onReply;
        QEventLoop* loop = nullptr;
    };
    // The progress dialog of one operation, when the dialogs library makes one.
    class CProgress;

    template <class F> int OnUiThread(F&& work);
    int UpdateFormsHere(const std::string& formPath);
    int DownloadForm(const std::string& fileName);
    int InstallForm(const CRequestResult& result);
    int DownloadList(const std::vector<std::string>& names, bool withProgress);
    int FetchMaster(const std::string& name, CChunkTable& chunks);
    int OnChunk(const CRequestResult& result, const std::string& name, CChunkTable& chunks,
                std::string& error);
    int InstallMaster(const std::string& name, const CTableDigests& digests);
    // Sends one request and waits for its status (1, -1, -2 or -3).
    int Request(const std::string& body, ReplyHandler onReply, std::string& error);
    void Finish(int status);
    int64_t OnMessage(const CMsg& msg);
    void OnTimeOut();
    static void Report(int result, Mode mode, const std::string& serverText);

    int m_replyLimitMs;
    QObject m_context; // lives on the UI thread: calls from other threads are queued to it
    QTimer m_timer;
    std::unique_ptr<CMsgWindow> m_window;
    IZelMainFrame* m_frame = nullptr;
    QWidget* m_parent = nullptr;
    bool m_designer = false;
    std::string m_tablePath;
    CFormVersionTable m_table;
    // The server's message of the last request that ended in an error.
    std::string m_lastServerText;
    CPending* m_pending = nullptr;
    // Nested loops of requests waiting for the one in flight to end.
    std::vector<QEventLoop*> m_waiting;
};
