#include "FormVersionKeeper.h"

#include "ClientHeaders.h"
#include "IZelCmpr.h"
#include "IZelDialog.h"
#include "IZelMainFrame.h"
#include "KeeperFiles.h"
#include "RequestResult.h"
#include "VersionKeeper/FileExchange.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/RegularFile.h"
#include "ZelCommon/text/LiteralText.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/files/ZelPath.h"
#include "ZelUserInfo.h"
#include "versign/VerSign.h"
#include "winmsg/WinMsg.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {
constexpr uint32_t kCopyRequest = 6;
constexpr const char* kTr = "30002";
constexpr const char* kProgressDialog = "ProcessingDlg";
constexpr const char* kSignedTable = "ZelVerTbl.fgx";

constexpr std::array<const char*, 16> kMasterFiles = {
    "smast.dat.gz",   "w1mast.dat.gz",     "w2mast.dat.gz",     "sinfo.dat.gz",
    "tmast.dat.gz",   "fmast.dat.gz",      "ff_mast.dat.gz",    "ff_mastn.dat.gz",
    "omast.dat.gz",   "fo_mast.dat.gz",    "fmast_o.dat.gz",    "emast.dat.gz",
    "Ecocode.dat.gz", "gbhk_pmast.dat.gz", "gbhk_omast.dat.gz", "gbhk_amast.dat.gz"};

bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), text.end() - std::ptrdiff_t(suffix.size()),
                      [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); });
}

// Bytes 4 to 7 of a form file, the version its writer gave it; false for what is no regular file.
bool ReadFormVersion(const std::string& path, uint32_t& version) {
    CRegularFileStream in(CZelPath::Resolve(path).string());
    uint8_t bytes[8];
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return false;
    version = zel::wire::GetLE<uint32_t>(bytes + 4);
    return true;
}

// The master digests of the installed server table, only when its signature verifies.
CTableDigests SignedMasterDigests() {
    const std::string table = CEnvMgr::GetDataDir() + "/" + kSignedTable;
    if (!CVerSign::VerifyFile(table, table + ".sig")) return {};
    return ReadTableDigests(table);
}

void RemoveFile(const std::string& path) {
    std::error_code ec;
    fs::remove(CZelPath::Resolve(path), ec);
}
} // namespace

class CZelFormVersionKeeperImpl::CProgress {
public:
    CProgress(IZelMainFrame* frame, QWidget* parent) : m_frame(frame) {
        m_dialog = frame ? frame->CreateRunDialog(kProgressDialog) : nullptr;
        if (!m_dialog) return;
        m_dialog->DoModalessDlg(parent);
        if (QWidget* window = m_dialog->AsCDialog()) window->show();
        Set(10);
    }
    ~CProgress() {
        if (!m_dialog) return;
        Set(100);
        if (QWidget* window = m_dialog->AsCDialog()) window->hide();
        m_frame->DestroyRunDialog(kProgressDialog, m_dialog);
    }
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;
    void Set(long value) {
        if (m_dialog) m_dialog->SetValueLong("", value);
    }

private:
    IZelMainFrame* m_frame;
    IZelDialog* m_dialog = nullptr;
};

CZelFormVersionKeeperImpl::CZelFormVersionKeeperImpl(int replyLimitMs) : m_replyLimitMs(replyLimitMs) {
    m_window = std::make_unique<CMsgWindow>([this](const CMsg& msg) { return OnMessage(msg); });
    m_window->SetName("ZelFormVersionKeeperWnd");
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { OnTimeOut(); });
    m_tablePath = CEnvMgr::GetDataDir() + "/FormVerTbl.fgx";
}

CZelFormVersionKeeperImpl::~CZelFormVersionKeeperImpl() {
    m_timer.stop();
}

uint32_t CZelFormVersionKeeperImpl::GetHwnd() const {
    return m_window->GetHwnd();
}

template <class F> int CZelFormVersionKeeperImpl::OnUiThread(F&& work) {
    if (QThread::currentThread() == m_context.thread()) return work();
    int result = 0;
    QMetaObject::invokeMethod(
        &m_context, [&] { result = work(); }, Qt::BlockingQueuedConnection);
    return result;
}

bool CZelFormVersionKeeperImpl::Init(QWidget* parent, IZelMainFrame* frame) {
    return OnUiThread([&] {
               m_frame = frame;
               // The table is opened by its XML name so that the packed twin is preferred.
               if (!m_table.Open(CEnvMgr::GetDataDir() + "/FormVerTbl.xml"))
                   CPrompt::Show(m_tablePath + " not found.");
               m_parent = parent;
               m_designer = CZelPath::Exists(CEnvMgr::GetBinDir() + "/ZelDesigner");
               return 1;
           }) != 0;
}

int CZelFormVersionKeeperImpl::UpdateForms(const std::string& formPath) {
    return OnUiThread([&] { return UpdateFormsHere(formPath); });
}

int CZelFormVersionKeeperImpl::UpdateFormsHere(const std::string& formPath) {
    if (formPath.ends_with(".xml")) return 3;
    const size_t slash = formPath.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? formPath : formPath.substr(slash + 1);
    int result = 2;
    if (!CZelPath::Exists(formPath)) {
        // Only a form the table lists can come from the server: any other is not provided.
        if (!m_table.Find(name)) {
            const size_t dot = name.rfind('.');
            CPrompt::Show(Big5("畫面 ") + name.substr(0, dot) + Big5(" 尚未提供"));
            return 0;
        }
        result = DownloadForm(name);
    } else {
        uint32_t version = 0;
        if (!ReadFormVersion(CEnvMgr::GetFormDir() + "/" + name, version)) {
            result = -4;
        } else if (const CFormVersion* entry = m_table.Find(name)) {
            char local[16];
            std::snprintf(local, sizeof local, "%010u", version);
            // The designer's machine keeps forms newer than the server's.
            const bool newer = m_designer ? entry->version > local : entry->version != local;
            if (newer) result = DownloadForm(name);
        }
    }
    Report(result, kModeForm, m_lastServerText);
    return result;
}

int CZelFormVersionKeeperImpl::DownloadForm(const std::string& fileName) {
    CProgress progress(m_frame, m_parent);
    const ZelUserInfo* user = m_frame ? m_frame->GetZelUserInfo() : nullptr;
    const std::string body = FormRequestBody(ProductFolderOf(user ? user->m_nUserType : 0), fileName);
    return Request(
        body,
        [&](const CRequestResult& result, std::string& error) {
            progress.Set(90);
            if (result.m_nMsgCode >= 1) {
                error = result.m_strMsg;
                return -1;
            }
            return InstallForm(result);
        },
        m_lastServerText);
}

int CZelFormVersionKeeperImpl::InstallForm(const CRequestResult& result) {
    const auto reply = ParseFormReply(
        std::string_view(reinterpret_cast<const char*>(result.m_pData), size_t(result.m_nDataLen)));
    if (!reply) return -3;
    const auto name = ReplyFileName(reply->path);
    // A form carries script code: it is installed only as the table's digest describes it.
    const CFormVersion* entry = name ? m_table.Find(*name) : nullptr;
    if (!entry || !SameDigest(Sha256Of(reply->bytes), entry->sha256)) return -3;
    const std::string temp = CEnvMgr::GetTempDir() + "/" + *name;
    if (!CZelPath::CreateDirectories(CEnvMgr::GetTempDir())) return -3;
    {
        std::ofstream out(CZelPath::Resolve(temp), std::ios::binary | std::ios::trunc);
        if (!out.write(reply->bytes.data(), std::streamsize(reply->bytes.size())) || !out.flush()) {
            RemoveFile(temp);
            return -3;
        }
    }
    return InstallChecked(temp, CEnvMgr::GetFormDir(), *name, entry->sha256) ? 1 : -3;
}

int CZelFormVersionKeeperImpl::DownloadMasterFiles() {
    return OnUiThread([&] { return DownloadList({kMasterFiles.begin(), kMasterFiles.end()}, true); });
}

int CZelFormVersionKeeperImpl::DownloadFiles(std::vector<std::string>* fileNames) {
    if (!fileNames) return 0;
    return OnUiThread([&] { return DownloadList(*fileNames, false); });
}

int CZelFormVersionKeeperImpl::DownloadList(const std::vector<std::string>& names, bool withProgress) {
    std::optional<CProgress> progress;
    if (withProgress) progress.emplace(m_frame, m_parent);
    CChunkTable chunks;
    for (const std::string& name : names)
        chunks[name] = CChunkInfo{};
    const CTableDigests digests = SignedMasterDigests();
    int result = 0;
    int installFailure = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        result = FetchMaster(names[i], chunks);
        if (result < 1) {
            Report(result, kModeMaster, m_lastServerText);
            break;
        }
        // A file that does not install is reported; the others still come.
        if (const int installed = InstallMaster(names[i], digests); installed < 0) {
            Report(installed, kModeMaster, {});
            installFailure = installed;
        }
        if (progress) progress->Set(long(10 + 80 * (i + 1) / names.size()));
    }
    // A failed install is not hidden behind a later file's success.
    return result >= 1 && installFailure ? installFailure : result;
}

int CZelFormVersionKeeperImpl::FetchMaster(const std::string& name, CChunkTable& chunks) {
    CChunkInfo& info = chunks[name];
    info = CChunkInfo{}; // a name listed twice is fetched again from its start
    int status = 0;
    do {
        status = Request(
            ChunkRequestBody(name, info.nextOffset),
            [&](const CRequestResult& result, std::string& error) {
                return OnChunk(result, name, chunks, error);
            },
            m_lastServerText);
        if (status != 1) break;
        info.nextOffset += info.chunkSize;
    } while (info.nextOffset < info.fileSize);
    return status;
}

int CZelFormVersionKeeperImpl::OnChunk(const CRequestResult& result, const std::string& name,
                                       CChunkTable& chunks, std::string& error) {
    if (result.m_nMsgCode >= 1) {
        error = result.m_strMsg;
        return -1;
    }
    const auto reply = ParseChunkReply(
        std::string_view(reinterpret_cast<const char*>(result.m_pData), size_t(result.m_nDataLen)));
    if (!reply) return -3;
    const auto replyName = ReplyFileName(reply->filePath);
    const auto entry = replyName ? chunks.find(*replyName) : chunks.end();
    // Only the chunk asked for moves the download on; anything else would repeat for ever.
    if (entry == chunks.end() || entry->first != name || reply->dataIndex != entry->second.nextOffset)
        return -3;
    if (!CZelPath::CreateDirectories(CEnvMgr::GetTempDir()) ||
        !WriteChunk(CEnvMgr::GetTempDir() + "/" + name, reply->dataIndex, reply->data))
        return -3;
    entry->second.fileSize = reply->fileSize;
    entry->second.chunkSize = reply->dataSize;
    return 1;
}

int CZelFormVersionKeeperImpl::InstallMaster(const std::string& name, const CTableDigests& digests) {
    const std::string temp = CEnvMgr::GetTempDir() + "/" + name;
    const std::string master = CEnvMgr::GetDataDir() + "/master";
    const std::string sha256 = DigestOf(digests, "data/master", name);
    if (!EndsWithNoCase(name, ".gz")) return InstallChecked(temp, master, name, sha256) ? 1 : -3;

    const std::string plain = name.substr(0, name.size() - 3);
    const std::string unpacked = CEnvMgr::GetTempDir() + "/" + plain;
    IZelCmpr* codec = m_frame ? m_frame->GetZelCmpr() : nullptr;
    // Unpacked beside the download first, so that a bad file never touches the installed one.
    const bool ok =
        codec &&
        codec->DecompressFile(CZelPath::Resolve(unpacked).c_str(), CZelPath::Resolve(temp).c_str()) &&
        InstallChecked(unpacked, master, plain, sha256);
    RemoveFile(temp);
    if (!ok) {
        RemoveFile(unpacked);
        return -3;
    }
    if (plain == "w1mast.dat" || plain == "w2mast.dat")
        AppendToSmast(CEnvMgr::GetMainDir(), master + "/" + plain);
    return 1;
}

int CZelFormVersionKeeperImpl::Request(const std::string& body, ReplyHandler onReply, std::string& error) {
    // One request in flight: a call made during another's wait waits for that one to end.
    while (m_pending) {
        QEventLoop idle;
        m_waiting.push_back(&idle);
        idle.exec();
        std::erase(m_waiting, &idle);
    }
    CPending pending;
    pending.onReply = std::move(onReply);
    QEventLoop loop;
    pending.loop = &loop;
    m_pending = &pending;

    ClientRequestHeader header;
    header.requesterWindow = GetHwnd();
    header.SetTr(kTr);
    std::string packet(ClientRequestHeader::kSize, '\0');
    header.Write(reinterpret_cast<uint8_t*>(packet.data()));
    packet += body;
    m_timer.start(m_replyLimitMs);
    // Without a communications window the request goes nowhere and ends when the time is up.
    if (const zel::HWND comm = CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_PELION")))
        CWinMsg::SendCopyData(comm, GetHwnd(), kCopyRequest, packet);
    if (pending.status == 0) loop.exec();
    error = pending.error;
    return pending.status;
}

void CZelFormVersionKeeperImpl::Finish(int status) {
    CPending* pending = m_pending;
    m_timer.stop();
    m_pending = nullptr;
    pending->status = status;
    pending->loop->quit();
    for (QEventLoop* waiting : m_waiting)
        waiting->quit();
}

int64_t CZelFormVersionKeeperImpl::OnMessage(const CMsg& msg) {
    if (msg.message != zel::WM_COPYDATA || msg.copyId != CRequestResult::kResultId || !m_pending) return 0;
    CRequestResult result;
    int status = -3;
    if (CRequestResult::FromBytes(msg.data, result)) status = m_pending->onReply(result, m_pending->error);
    Finish(status);
    return 1;
}

void CZelFormVersionKeeperImpl::OnTimeOut() {
    if (m_pending && m_pending->status == 0) Finish(-2);
}

void CZelFormVersionKeeperImpl::Report(int result, Mode mode, const std::string& serverText) {
    if (result >= 0) return;
    const char* modeText = mode == kModeMaster ? "MASTER" : "FORM";
    char text[128];
    switch (result) {
    case -1:
        CPrompt::Show(serverText, "Error", zel::MB_ICONERROR);
        return;
    case -2:
        std::snprintf(text, sizeof text, "Error: server didn't response.[MODE: %s]", modeText);
        break;
    case -3:
        std::snprintf(text, sizeof text, "Error: can't make a file.[MODE: %s]", modeText);
        break;
    case -4:
        std::snprintf(text, sizeof text, "Error: unknown version number[MODE: %s]", modeText);
        break;
    default:
        std::snprintf(text, sizeof text, "Error: not defined error occurs in requesting files.[MODE: %s]",
                      modeText);
        break;
    }
    CPrompt::Show(text, "Error", zel::MB_ICONERROR);
}
