#include "VersionKeeper/VersionKeeperImpl.h"

#include "ServerPacketHeader.h"
#include "VersionKeeper/ProgressDlg.h"
#include "VersionKeeper/RefusedFiles.h"
#include "VersionKeeper/TablePath.h"
#include "VersionKeeper/VersionCompare.h"
#include "VersionKeeper/VersionTable.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/FileBytes.h"
#include "ZelCommon/text/LiteralText.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/xml/XMLParser.h"
#include "ZelCommon/files/ZelPath.h"
#include "versign/AccountProof.h"
#include "versign/AccountStamp.h"
#include "versign/VerSign.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
constexpr std::array<const char*, 18> kMasterFiles = {
    "smast.dat.gz",      "w1mast.dat.gz",  "w2mast.dat.gz",   "sinfo.dat.gz",      "tmast.dat.gz",
    "fmast.dat.gz",      "ff_mast.dat.gz", "ff_mastn.dat.gz", "omast.dat.gz",      "fo_mast.dat.gz",
    "fmast_o.dat.gz",    "fmast_y.dat.gz", "omast_y.dat.gz",  "gbhk_pmast.dat.gz", "gbhk_omast.dat.gz",
    "gbhk_amast.dat.gz", "emast.dat.gz",   "Ecocode.dat.gz"};
constexpr const char* kTable = "ZelVerTbl.fgx";
constexpr const char* kTableSig = "ZelVerTbl.sig";
constexpr uint32_t kTrVersionFiles = 30001;
// Beside the installed account data: the stamp it came with.
std::string AccountStampPath() {
    return CZelPath::Resolve(CEnvMgr::GetDataDir() + "/master/account.dat.sig").string();
}

std::string WithoutGz(std::string name) {
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, ".gz") == 0) name.resize(name.size() - 3);
    return name;
}
// The dialog and the message boxes show engine text (Big5); these sources are UTF-8.
std::string Lower(const std::string& text) {
    return QString::fromStdString(text).toLower().toStdString();
}
} // namespace

CVersionKeeperImpl::CVersionKeeperImpl() {
    m_window = std::make_unique<CMsgWindow>([this](const CMsg& msg) { return OnMessage(msg); });
    m_window->SetName("VersionKeeperWnd");
    m_dialog = new CProgressDlg(m_window->GetHwnd());
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { OnTimeOut(); });
    CZelPath::CreateDirectories(CEnvMgr::GetDownDir());
    CZelPath::CreateDirectories(CEnvMgr::GetDelDir());
    ClearFolder(CEnvMgr::GetDownDir());
    ClearFolder(CEnvMgr::GetDelDir());
    ReadUserType();
}

CVersionKeeperImpl::~CVersionKeeperImpl() {
    m_timer.stop();
    // The caller destroys the keeper after UM_VERSION_DONE; a worker still running is cancelled
    // and waited for rather than left touching a deleted object.
    if (m_worker.joinable()) {
        Signal(Cancelled);
        // The worker may be waiting for this thread to handle a message it sends to a window of
        // this process (those run on the application thread): they are handled until it has
        // ended, or the join would wait for ever.
        while (!m_workerEnded) {
            QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_worker.join();
    }
    CAccountProof::Wipe(m_accountKey);
    delete m_dialog.data();
}

void CVersionKeeperImpl::ReadUserType() {
    const std::string path = CEnvMgr::GetDataDir() + "/ZelUserType.xml";
    CXMLParser parser;
    if (!parser.Open(path, false)) {
        CPrompt::Show("File Open Error " + path);
        return;
    }
    for (const CXMLNode& node : parser.GetRoot().ChildElements())
        if (Lower(node.GetName()) == "node") m_userType = int(std::atol(node.GetAttrNoCase("VALUE").c_str()));
}

void CVersionKeeperImpl::Init(const std::string& userId, IZelCmpr* codec, int headerSize) {
    m_userId = userId;
    m_codec = codec;
    m_headerSize = headerSize;
}

void CVersionKeeperImpl::SetAccountKey(const std::string& key) {
    if (!m_worker.joinable()) m_accountKey = key;
}

int CVersionKeeperImpl::CheckVersion(const std::string& mainVersion) {
    if (!m_worker.joinable())
        m_worker = std::thread([this] {
            RunUpdate();
            m_workerEnded = true;
        });
    if (mainVersion.empty()) return 1;
    CVersionTable table;
    table.Open(CEnvMgr::GetDataDir() + "/" + kTable);
    const int needed = table.ReadFailed() || mainVersion > table.GetMainVersion() ? 1 : 0;
    table.Close();
    return needed;
}

zel::HWND CVersionKeeperImpl::CommWindow() const {
    return CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_PELION"));
}

// ---- window side -----------------------------------------------------------------------------

int64_t CVersionKeeperImpl::OnMessage(const CMsg& msg) {
    switch (msg.message) {
    case zel::WM_COPYDATA:
        OnReply(msg.data);
        return 1;
    case UM_PROGRESS_ACTION:
        if (msg.lParam == 1) {
            std::lock_guard lock(m_mutex);
            m_retry = 1;
            m_signalled = true;
            m_changed.notify_all();
        } else if (msg.lParam == 2) {
            if (m_dialog) m_dialog->SetStatus(Big5("取消處理中 ..."));
            Signal(Cancelled);
        }
        return 0;
    case UM_VERSION_FINISH:
        OnFinish(int(msg.lParam));
        return 0;
    default:
        return 0;
    }
}

void CVersionKeeperImpl::Signal(int state) {
    std::lock_guard lock(m_mutex);
    m_replyState = state;
    m_signalled = true;
    m_changed.notify_all();
}

int CVersionKeeperImpl::State() {
    std::lock_guard lock(m_mutex);
    return m_replyState;
}

void CVersionKeeperImpl::OnReply(std::string_view packet) {
    m_timer.stop();
    int state;
    bool account;
    {
        std::lock_guard lock(m_mutex);
        state = m_replyState;
        account = m_accountRequest;
    }
    // A late reply after a time-out, or one nobody waits for, is dropped.
    if (state != Pending) return;
    if (m_headerSize < int(ServerPacketHeader::kSize) || packet.size() < size_t(m_headerSize)) {
        Signal(Failed);
        return;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(packet.data());
    const uint32_t code = zel::wire::GetBE<uint32_t>(bytes + ServerPacketHeader::kErrorCode);
    {
        // Each reply names the challenge that the next account-file request proves.
        std::lock_guard lock(m_mutex);
        m_challenge.assign(packet.data() + ServerPacketHeader::kUserId, CAccountProof::kChallengeSize);
    }
    // No retry can win the account file without the right password: the run goes on without it
    // and the main server's login tells the user.
    if (code == CAccountProof::kRefusedCode && account) {
        Signal(Refused);
        return;
    }
    if (code != 0) {
        CPrompt::Show(Big5("錯誤[CODE: ") + std::to_string(code) + "]");
        Signal(Failed);
        return;
    }
    const bool first = !m_receiver.FirstReplySeen();
    std::string error;
    const int result = m_receiver.OnReply(packet.substr(size_t(m_headerSize)), CEnvMgr::GetTempDir(), error);
    if (m_dialog) {
        if (first) m_dialog->SetTotal(m_receiver.Total());
        if (result == Complete) m_dialog->SetStatus(Big5("更新檔案..."));
        if (result != Failed) {
            const std::optional<CFileReply> reply = ParseFileReply(packet.substr(size_t(m_headerSize)));
            if (reply) m_dialog->AddReceived(int(reply->data.size()));
        }
    }
    if (result == Failed && error.rfind("File Error: ", 0) == 0) CPrompt::Show(error);
    Signal(result);
}

void CVersionKeeperImpl::OnTimeOut() {
    m_timer.stop();
    {
        std::lock_guard lock(m_mutex);
        if (m_replyState != Pending) return;
    }
    Signal(TimedOut);
    CPrompt::Show(Big5("下載逾時!!"));
}

void CVersionKeeperImpl::OnFinish(int result) {
    if (m_dialog) m_dialog->hide();
    if (m_worker.joinable()) m_worker.join();
    CAccountProof::Wipe(m_accountKey);
    CWinMsg::PostMessage(CommWindow(), UM_VERSION_DONE, m_restartNeeded ? 1 : 0, result);
}

// ---- worker side -----------------------------------------------------------------------------

void CVersionKeeperImpl::RunUpdate() {
    OnUi([this] {
        if (m_dialog) {
            m_dialog->show();
            m_dialog->raise();
        }
    });
    if (!FetchServerTable()) return FinishFailed();
    // An older table, however well signed, would bring back the files it names: the installed
    // table and files stay.
    if (IsOlderServerTable()) {
        CPrompt::Show(Big5("版本資料錯誤"));
        return FinishFailed();
    }
    OnUi([this] {
        if (m_dialog) m_dialog->SetStatus(Big5("正在初始化…"));
    });

    CVersionInfoArray fetch, remove;
    const int compared = CompareTables(fetch, remove, &m_refused);
    const QDateTime now = QDateTime::currentDateTime();
    bool masterQueued = false;
    for (const char* name : kMasterFiles)
        QueueDataFile(fetch, CEnvMgr::GetMainDirEx(), "data/master", name, now, masterQueued);
    QueueDataFile(fetch, CEnvMgr::GetMainDirEx(), "acnt/" + m_userId, "account.dat.gz", now, masterQueued);
    m_masterQueued = masterQueued;
    if (compared == -1) return FinishFailed();
    DeleteRemovedFiles(remove);
    if (!fetch.empty()) {
        if (!DownloadFiles(fetch)) return FinishFailed();
        OnUi([this] {
            if (m_dialog) m_dialog->EnableButton("Cancel", false);
        });
        if (!ApplyFiles()) return FinishFailed();
        OnUi([this] {
            if (m_dialog) m_dialog->SetStatus(Big5("更新版次資料..."));
        });
    }
    // A table that cannot replace the local one would leave files and table out of step.
    if (!InstallTable()) return FinishFailed();
    TellRefused();
    OnUi([this] { m_timer.stop(); });
    CWinMsg::PostMessage(m_window->GetHwnd(), UM_VERSION_FINISH, 0, m_masterQueued ? 2 : 1);
}

void CVersionKeeperImpl::TellRefused() {
    const std::string text = RefusedFilesText(m_refused);
    m_refused.clear();
    if (!text.empty()) CPrompt::Show(text);
}

void CVersionKeeperImpl::FinishFailed() {
    TellRefused();
    ClearFolder(CEnvMgr::GetDownDir());
    OnUi([this] { m_timer.stop(); });
    CWinMsg::PostMessage(m_window->GetHwnd(), UM_VERSION_FINISH, 0, 0);
}

bool CVersionKeeperImpl::InstallTable() {
    const std::string data = CEnvMgr::GetDataDir();
    const std::string down = CEnvMgr::GetDownDir();
    std::string table, signature;
    if (!CFileBytes::Read(down + "/" + kTable, table) || !CFileBytes::Read(down + "/" + kTableSig, signature))
        return false;
    // The signature first: a table without its signature beside it would be refused by the launcher.
    if (!CFileBytes::WriteReplacing(data + "/" + kTable + ".sig", signature) ||
        !CFileBytes::WriteReplacing(data + "/" + kTable, table))
        return false;
    // Installed: the downloaded copies go, or the launcher would find them at the next start
    // among the files for a restart, which the table does not list, and box them as refused.
    std::error_code ec;
    fs::remove(CZelPath::Resolve(down + "/" + kTable), ec);
    fs::remove(CZelPath::Resolve(down + "/" + kTableSig), ec);
    return true;
}

void CVersionKeeperImpl::SendFileRequest(const std::string& key, const std::string& segment) {
    std::string challenge;
    {
        std::lock_guard lock(m_mutex);
        // A Cancel pressed between two requests still ends the next wait.
        if (m_replyState != Cancelled) m_replyState = Pending;
        m_signalled = false;
        m_accountRequest = !CAccountProof::UserOf(key).empty();
        challenge = m_challenge;
    }
    OnUi([this] { m_timer.start(m_timeOut); });
    ServerPacketHeader header;
    header.clientKind = 1;
    header.trNumber = kTrVersionFiles;
    header.requesterWindow = m_window->GetHwnd();
    std::memset(header.userId, ' ', sizeof header.userId);
    std::string packet(ServerPacketHeader::kSize, '\0');
    header.Write(reinterpret_cast<uint8_t*>(packet.data()));
    packet += key + "\x01" + segment + "\x01";
    // The user's own account file: the proof goes with every segment's request.
    if (m_accountRequest) {
        const std::string proof = CAccountProof::Make(m_accountKey, challenge, key, segment);
        if (!proof.empty()) packet += proof + "\x01";
    }
    CWinMsg::SendCopyData(CommWindow(), m_window->GetHwnd(), PT_VERSION_FILES_REQUEST, packet);
}

void CVersionKeeperImpl::RequestFile(const std::string& path, const std::string& name) {
    OnUi([this, name] {
        if (!m_dialog) return;
        m_dialog->SetStatus(Big5("下載檔案中...."));
        m_dialog->SetFileName(name);
        m_dialog->ResetFileBar();
    });
    m_receiver.Start(name);
    SendFileRequest(RequestKey(path, name, m_userType), "0");
}

int CVersionKeeperImpl::WaitReply() {
    for (;;) {
        int state;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_signalled || m_replyState == Cancelled; });
            m_signalled = false;
            state = m_replyState;
        }
        switch (state) {
        case Failed:
        case Cancelled:
        case TimedOut:
        case Complete:
        case Refused:
            return state;
        case More:
            SendFileRequest(m_receiver.NextKey(), m_receiver.NextSegment());
            break;
        case Pending:
            break; // a Retry press while waiting
        default:
            return -1;
        }
    }
}

bool CVersionKeeperImpl::WaitRetry(const std::string& message) {
    OnUi([this, message] {
        if (!m_dialog) return;
        m_dialog->EnableButton("Retry", true);
        m_dialog->SetStatus(message);
    });
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_replyState == Cancelled || m_retry == 1; });
    return m_replyState != Cancelled;
}

bool CVersionKeeperImpl::Store(const std::string& path, const std::string& name, const std::string& sha256) {
    std::string error;
    if (StoreFile(path, name, m_codec, sha256, error)) return true;
    CPrompt::Show(error);
    return false;
}

bool CVersionKeeperImpl::FetchServerTable() {
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            m_retry = 0;
        }
        std::string message = Big5("主機無回應!請按重試或取消.");
        if (CWinMsg::SendMessage(CommWindow(), UM_FILESERVER_STATUS, 0, 0) != -1) {
            bool complete = true;
            for (const char* name : {kTable, kTableSig}) {
                RequestFile(".", name);
                if (WaitReply() != Complete) {
                    complete = false;
                    break;
                }
                if (!Store(".", name, {})) return false;
            }
            if (complete) {
                const std::string down = CEnvMgr::GetDownDir();
                // Nothing of a table that does not verify is used.
                if (!CVerSign::VerifyFile(down + "/" + kTable, down + "/" + kTableSig)) {
                    CPrompt::Show("Signature Error: " + std::string(kTable));
                    return false;
                }
                m_digests = ReadTableDigests(down + "/" + kTable);
                return true;
            }
            const int state = State();
            if (state != Failed && state != TimedOut) return false;
            message = Big5("發生錯誤!請按重試或取消.");
        }
        if (!WaitRetry(message)) return false;
    }
}

bool CVersionKeeperImpl::DownloadFiles(CVersionInfoArray& list) {
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            m_retry = 0;
        }
        std::string message = Big5("主機無回應!請按重試或取消.");
        if (CWinMsg::SendMessage(CommWindow(), UM_FILESERVER_STATUS, 0, 0) != -1) {
            m_receiver.Clear();
            if (FetchList(list, m_currentFile)) return true;
            const int state = State();
            if (state != Failed && state != TimedOut) return false;
            message = Big5("發生錯誤!請按重試或取消.");
        }
        if (!WaitRetry(message)) return false;
    }
}

bool CVersionKeeperImpl::FetchList(CVersionInfoArray& list, size_t start) {
    const uint16_t count = uint16_t(list.size());
    OnUi([this, count] {
        if (m_dialog) m_dialog->SetFileCount(count);
    });
    for (size_t i = start; i < list.size(); ++i) {
        m_currentFile = i;
        CVersionInfo& entry = list[i];
        const bool account = entry.path.rfind("acnt/", 0) == 0;
        RequestFile(entry.path, entry.name);
        int got = WaitReply();
        // An account file refused for its proof is left out; the installed copy stays.
        if (account && got == Refused) {
            m_refused.push_back(entry.path + "/" + entry.name);
            continue;
        }
        if (got != Complete) return false;
        std::string sha256;
        if (account) {
            // The account file is not in the table: it carries a signature of its own.
            const std::string temp = CEnvMgr::GetTempDir() + "/";
            std::string bytes, signature;
            CFileBytes::Read(temp + entry.name, bytes);
            RequestFile(entry.path, entry.name + ".sig");
            got = WaitReply();
            if (got == Refused) {
                std::error_code ec;
                fs::remove(CZelPath::Resolve(temp + entry.name), ec);
                m_refused.push_back(entry.path + "/" + entry.name);
                continue;
            }
            if (got != Complete) return false;
            CFileBytes::Read(temp + entry.name + ".sig", signature);
            std::error_code ec;
            fs::remove(CZelPath::Resolve(temp + entry.name + ".sig"), ec);
            if (!VerifyAccountFile(bytes, signature)) {
                CPrompt::Show("Signature Error: " + entry.name);
                return false;
            }
            entry.path = "data/master";
        } else {
            sha256 = DigestOf(m_digests, entry.path, entry.name);
            // Every file the table names must be checked against it.
            if (sha256.empty()) {
                CPrompt::Show("Checksum Error: " + entry.name);
                return false;
            }
        }
        // A file that cannot be stored or does not match ends the run without a retry offer.
        if (!Store(entry.path, entry.name, sha256)) return false;
        if (entry.rerun == "1") m_restartNeeded = true;
        OnUi([this] {
            if (m_dialog) m_dialog->NextFile();
        });
    }
    return true;
}

bool CVersionKeeperImpl::VerifyAccountFile(const std::string& bytes, const std::string& stamp) {
    // Signed for this user, these bytes, and not older than the account file already held: a
    // file of another user or of the past must not pass on the way.
    std::string date;
    if (!CAccountStamp::Verify(bytes, stamp, m_userId, date)) return false;
    std::string heldStamp;
    if (CFileBytes::Read(AccountStampPath(), heldStamp)) {
        const std::optional<CAccountStamp::Fields> held = CAccountStamp::Parse(heldStamp);
        if (held && held->userId == m_userId && date < held->date) return false;
    }
    m_accountStamp = stamp;
    return true;
}

bool CVersionKeeperImpl::ApplyFiles() {
    OnUi([this] {
        if (m_dialog) m_dialog->SetStatus(Big5("正在更新檔案…"));
    });
    CVersionTable table;
    table.Open(CEnvMgr::GetDownDir() + "/" + kTable);
    std::string mainVersion;
    CVersionInfoArray entries;
    table.GetEntries(mainVersion, entries);
    table.Close();
    const int total = int(entries.size() + kMasterFiles.size());
    OnUi([this, total] {
        if (!m_dialog) return;
        m_dialog->SetFileName("");
        m_dialog->SetTotal(total);
        m_dialog->ResetFileBar();
    });
    const std::string root = CEnvMgr::GetMainDirEx();
    const std::string down = CEnvMgr::GetDownDir();
    bool ok = true;
    for (const CVersionInfo& entry : entries) {
        OnUi([this] {
            if (m_dialog) m_dialog->AddReceived(1);
        });
        if (std::atol(entry.rerun.c_str()) != 0 || !IsAllowedTarget(root, entry)) continue;
        const fs::path source = CZelPath::Resolve(TargetOf(down, entry));
        std::error_code ec;
        if (!fs::exists(source, ec)) continue;
        const std::string target = TargetOf(root, entry);
        // A file that cannot be replaced fails the run, so that the old table keeps asking for it.
        if (!fs::copy_file(source, CZelPath::Resolve(target), fs::copy_options::overwrite_existing, ec)) {
            ok = false;
            continue;
        }
        const std::string name = WithoutGz(entry.name);
        if (name == "w1mast.dat" || name == "w2mast.dat") AppendToSmast(root, target);
        fs::remove(source, ec);
    }
    const auto install = [&](const std::string& name) {
        std::error_code ec;
        if (!fs::exists(CZelPath::Resolve(down + "/data/master/" + WithoutGz(name)), ec)) return false;
        if (InstallMasterFile(name)) return true;
        ok = false;
        return false;
    };
    for (const char* name : kMasterFiles) {
        OnUi([this] {
            if (m_dialog) m_dialog->AddReceived(1);
        });
        install(name);
    }
    // The stamp of the installed account file: the next run takes nothing older.
    if (install("account.dat.gz") && !m_accountStamp.empty() &&
        !CFileBytes::WriteReplacing(AccountStampPath(), m_accountStamp))
        ok = false;
    return ok;
}
