#include "WinMsg.h"

#include "Endpoint.h"
#include "WinMsgLocal.h"

#include "ZelCommon/files/FileBytes.h"
#include "ZelCommon/UtilLib.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

namespace {

using Handler = CMsgWindow::Handler;

struct Registry {
    std::mutex mutex;
    std::unordered_map<zel::HWND, std::shared_ptr<const Handler>> windows;
    bool blockKnown = false;
    uint16_t block = 0;  // 0: this process could not take a block; its ids are its own only
    uint16_t next = 0;
};

Registry& Windows() {
    static Registry registry;
    return registry;
}

QCoreApplication* App() { return QCoreApplication::instance(); }

bool OnAppThread() {
    QCoreApplication* app = App();
    return !app || QThread::currentThread() == app->thread();
}

uint16_t OwnBlock() {
    Registry& r = Windows();
    std::lock_guard lock(r.mutex);
    return r.block;
}

bool IsLocal(zel::HWND hwnd) {
    uint16_t block = static_cast<uint16_t>(hwnd >> 16);
    return block == 0 || block == OwnBlock();
}

// Runs the call on the application thread, waiting for it when called from another thread.
template <class F>
void OnUiThread(F&& call) {
    if (OnAppThread())
        call();
    else
        QMetaObject::invokeMethod(App(), std::forward<F>(call), Qt::BlockingQueuedConnection);
}

std::string NamePath(const std::string& name) {
    std::string dir = CRuntimeDir::Path();
    return dir.empty() ? std::string() : dir + "/" + CRuntimeDir::FileName("w-", name, ".name");
}

CSendResult SendFrame(winmsg::FrameKind kind, zel::HWND target, const CMsg& msg) {
    CSendResult out;
    if (target == 0)
        return out;
    if (IsLocal(target)) {
        OnUiThread([&] {
            CMsg copy = msg;
            copy.reply = &out.data;
            if (auto result = winmsg::DeliverLocal(target, copy)) {
                out.delivered = true;
                out.result = *result;
            }
        });
        return out;
    }
    OnUiThread([&] {
        if (winmsg::CEndpoint* endpoint = winmsg::CEndpoint::Instance())
            out = endpoint->Send(kind, target, kind == winmsg::FrameKind::CopyData ? msg.copyId : msg.message,
                                 msg.wParam, msg.lParam, msg.data);
    });
    return out;
}

}  // namespace

namespace winmsg {

std::optional<int64_t> DeliverLocal(zel::HWND target, const CMsg& msg) {
    std::shared_ptr<const Handler> handler;
    {
        Registry& r = Windows();
        std::lock_guard lock(r.mutex);
        auto it = r.windows.find(target);
        if (it == r.windows.end())
            return std::nullopt;
        handler = it->second;
    }
    // Kept alive by the copy even if the window is destroyed inside its own handler.
    return (*handler)(msg);
}

bool LocalExists(zel::HWND target) {
    Registry& r = Windows();
    std::lock_guard lock(r.mutex);
    return r.windows.count(target) != 0;
}

}  // namespace winmsg

CMsgWindow::CMsgWindow(Handler handler) {
    Registry& r = Windows();
    if (!r.blockKnown) {
        winmsg::CEndpoint* endpoint = winmsg::CEndpoint::Instance();
        std::lock_guard lock(r.mutex);
        r.block = endpoint ? endpoint->Block() : 0;
        r.blockKnown = endpoint != nullptr || (App() && OnAppThread());
    }
    std::lock_guard lock(r.mutex);
    // The low 16 bits count round the block, skipping 0 and ids still alive.
    do {
        ++r.next;
        if (r.next == 0)
            r.next = 1;
        m_hwnd = (static_cast<zel::HWND>(r.block) << 16) | r.next;
    } while (r.windows.count(m_hwnd) != 0);
    r.windows.emplace(m_hwnd, std::make_shared<const Handler>(std::move(handler)));
}

CMsgWindow::~CMsgWindow() {
    m_name.reset();
    Registry& r = Windows();
    std::lock_guard lock(r.mutex);
    r.windows.erase(m_hwnd);
}

bool CMsgWindow::SetName(const std::string& name) {
    if (m_name)
        return false;
    std::string path = NamePath(name);
    auto lock = std::make_unique<CLockFile>();
    // The file says which window holds the name; it goes when the window goes. A file left by a
    // process that died names a window that no longer answers, and the next holder takes it.
    std::string content = std::to_string(m_hwnd) + "\n" + std::to_string(::getpid()) + "\n" + name;
    if (path.empty() || !lock->TryLock(path) || !lock->Write(content))
        return false;
    m_name = std::move(lock);
    return true;
}

bool CWinMsg::PostMessage(zel::HWND target, uint32_t message, uint64_t wParam, int64_t lParam,
                          std::string_view data) {
    if (target == 0)
        return false;
    QCoreApplication* app = App();
    if (IsLocal(target)) {
        if (!app || !winmsg::LocalExists(target))
            return false;
        QMetaObject::invokeMethod(
            app,
            [target, message, wParam, lParam, bytes = std::string(data)] {
                CMsg msg;
                msg.message = message;
                msg.wParam = wParam;
                msg.lParam = lParam;
                msg.data = bytes;
                winmsg::DeliverLocal(target, msg);
            },
            Qt::QueuedConnection);
        return true;
    }
    if (!app)
        return false;
    if (OnAppThread()) {
        winmsg::CEndpoint* endpoint = winmsg::CEndpoint::Instance();
        return endpoint && endpoint->Post(target, message, wParam, lParam, data);
    }
    // From a worker: the frame is written by the UI thread, in the order of the posts.
    winmsg::CEndpoint::PostFromWorker(target, message, wParam, lParam, data);
    return true;
}

int64_t CWinMsg::SendMessage(zel::HWND target, uint32_t message, uint64_t wParam, int64_t lParam) {
    return Send(target, message, wParam, lParam).result;
}

CSendResult CWinMsg::Send(zel::HWND target, uint32_t message, uint64_t wParam, int64_t lParam,
                          std::string_view data) {
    CMsg msg;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.data = data;
    return SendFrame(winmsg::FrameKind::Send, target, msg);
}

CSendResult CWinMsg::SendCopyData(zel::HWND target, zel::HWND from, uint32_t copyId, std::string_view data) {
    CMsg msg;
    msg.message = zel::WM_COPYDATA;
    msg.wParam = from;
    msg.copyId = copyId;
    msg.data = data;
    return SendFrame(winmsg::FrameKind::CopyData, target, msg);
}

void CWinMsg::SendCopyDataAsync(zel::HWND target, zel::HWND from, uint32_t copyId, std::string_view data,
                                 SendDone done) {
    if (target != 0 && !IsLocal(target)) {
        if (winmsg::CEndpoint* endpoint = winmsg::CEndpoint::Instance()) {
            endpoint->SendAsync(target, copyId, from, data, std::move(done));
            return;
        }
    }
    done(SendCopyData(target, from, copyId, data));
}

void CWinMsg::AbandonSends(zel::HWND target) {
    if (target == 0 || IsLocal(target)) return;
    if (winmsg::CEndpoint* endpoint = winmsg::CEndpoint::Instance()) endpoint->Abandon(target);
}

zel::HWND CWinMsg::FindWindow(const std::string& name) {
    std::string path = NamePath(name);
    std::string content;
    if (path.empty() || !CFileBytes::Read(path, content))
        return 0;
    // "<id>\n<pid>\n<name>": the name is stored too, so two names with the same hash do not
    // find each other's window.
    size_t first = content.find('\n');
    size_t second = first == std::string::npos ? first : content.find('\n', first + 1);
    if (second == std::string::npos || content.compare(second + 1, std::string::npos, name) != 0)
        return 0;
    zel::HWND hwnd = static_cast<zel::HWND>(std::strtoul(content.c_str(), nullptr, 10));
    int pid = static_cast<int>(std::strtol(content.c_str() + first + 1, nullptr, 10));
    if (hwnd == 0)
        return 0;
    if (IsLocal(hwnd))
        return winmsg::LocalExists(hwnd) ? hwnd : 0;
    // The file goes with the window, so it names a live window as long as the process that
    // wrote it still listens; asking the kernel, not the process, keeps a busy or hung holder
    // from stalling the caller.
    int listener = winmsg::CEndpoint::ListenerPid(static_cast<uint16_t>(hwnd >> 16));
    return listener == pid || listener == -1 ? hwnd : 0;
}

bool CWinMsg::IsWindow(zel::HWND hwnd) {
    if (hwnd == 0)
        return false;
    if (IsLocal(hwnd))
        return winmsg::LocalExists(hwnd);
    CMsg msg;
    CSendResult answer = SendFrame(winmsg::FrameKind::Exists, hwnd, msg);
    return answer.delivered && answer.result == 1;
}

int CWinMsg::ProcessOf(zel::HWND hwnd) {
    if (hwnd == 0)
        return 0;
    if (IsLocal(hwnd))
        return winmsg::LocalExists(hwnd) ? static_cast<int>(::getpid()) : 0;
    return std::max(0, winmsg::CEndpoint::ListenerPid(static_cast<uint16_t>(hwnd >> 16)));
}

void CWinMsg::InstallTraceSender() {
    CUtilLib::SetTraceSender([](const std::string& title, uint32_t id, const std::string& data) {
        if (zel::HWND viewer = FindWindow(title))
            SendCopyData(viewer, 0, id, data);
    });
}
