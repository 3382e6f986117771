#include "ClientRelay.h"

#include "ClientHeaders.h"
#include "ServerPacketHeader.h"

#include <QTimer>

#include <algorithm>
#include <cstdio>

CClientRelay::CClientRelay(zel::HWND dialog, LogLine log)
    : m_dialog(dialog), m_log(std::move(log)), m_watch(std::make_unique<QTimer>()) {
    m_sender = [](zel::HWND to, zel::HWND from, uint32_t copyId, std::string_view data, std::function<void()> taken) {
        CWinMsg::SendCopyDataAsync(to, from, copyId, data, [taken = std::move(taken)](const CSendResult&) { taken(); });
    };
    QObject::connect(m_watch.get(), &QTimer::timeout, [this] { CheckTakes(); });
}

CClientRelay::~CClientRelay() = default;

bool CClientRelay::Register(zel::HWND client, std::string_view loginBlock) {
    if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end()) return false;
    m_clients.push_back(client);
    std::shared_ptr<const std::string> block, tag;
    Queue(client, 0, PT_LOGIN_BLOCK, 0, loginBlock, block);
    if (!m_sessionTag.empty()) Queue(client, 0, PT_SESSION_TAG, 0, m_sessionTag, tag);
    BroadcastBusState();
    return true;
}

void CClientRelay::Queue(zel::HWND to, zel::HWND from, uint32_t copyId, uint32_t tr, std::string_view data,
                         std::shared_ptr<const std::string>& kept) {
    auto [it, added] = m_windows.try_emplace(to);
    if (added) it->second.id = ++m_nextWindowId;
    Window& window = it->second;
    *m_held += data.size();
    // A window still busy with earlier copies gets this one later, from a copy of the bytes (one
    // for all such windows); an idle window gets them as they are, without a copy.
    if (window.sending || window.pumping || !window.queue.empty()) {
        if (!kept) kept = std::make_shared<const std::string>(data);
        window.queue.push_back(Copy{from, copyId, tr, kept});
        return;
    }
    window.pumping = true;
    Send(to, window, from, copyId, tr, data);
    if (auto again = m_windows.find(to); again != m_windows.end()) again->second.pumping = false;
    Pump(to);
}

void CClientRelay::Send(zel::HWND to, Window& window, zel::HWND from, uint32_t copyId, uint32_t tr,
                        std::string_view data) {
    window.sending = true;
    window.sendingTr = tr;
    window.sendingBytes = data.size();
    window.since = Clock::now();
    if (!m_watch->isActive()) m_watch->start(int(std::clamp<int64_t>(m_takeLimit.count() / 4, 1, 1000)));
    m_sender(to, from, copyId, data, [this, alive = std::weak_ptr<int>(m_lifetime), to, id = window.id] {
        if (alive.lock()) Taken(to, id);
    });
}

void CClientRelay::Pump(zel::HWND to) {
    auto it = m_windows.find(to);
    if (it == m_windows.end() || it->second.pumping) return;
    it->second.pumping = true;
    // A loop, not a call per copy from the last one's taken: a window of this process takes each
    // copy before its send returns.
    for (;;) {
        it = m_windows.find(to);
        if (it == m_windows.end()) return; // dropped by a handler meanwhile
        Window& window = it->second;
        if (window.sending || window.queue.empty()) {
            window.pumping = false;
            return;
        }
        const Copy copy = std::move(window.queue.front());
        window.queue.pop_front();
        Send(to, window, copy.from, copy.copyId, copy.tr, *copy.data);
    }
}

void CClientRelay::Taken(zel::HWND to, uint64_t id) {
    auto it = m_windows.find(to);
    if (it == m_windows.end() || it->second.id != id || !it->second.sending) return;
    Window& window = it->second;
    *m_held -= window.sendingBytes;
    window.sending = false;
    window.sendingBytes = 0;
    window.since = Clock::now();
    Pump(to);
}

void CClientRelay::CheckTakes() {
    const Clock::time_point now = Clock::now();
    std::vector<zel::HWND> stalled;
    bool waiting = false;
    for (const auto& [hwnd, window] : m_windows) {
        if (!window.sending) continue;
        if (now - window.since >= m_takeLimit)
            stalled.push_back(hwnd);
        else
            waiting = true;
    }
    for (zel::HWND hwnd : stalled)
        Drop(hwnd);
    if (!waiting) m_watch->stop();
}

void CClientRelay::Drop(zel::HWND to) {
    auto it = m_windows.find(to);
    if (it == m_windows.end()) return;
    Window window = std::move(it->second);
    m_windows.erase(it);
    std::erase(m_clients, to);
    std::erase_if(m_trWindows, [to](const auto& entry) { return entry.second == to; });
    auto log = [this, to](uint32_t tr, size_t bytes) {
        char line[160];
        std::snprintf(line, sizeof line, "ERROR: Client window %#x took nothing for %lld ms: TR%06u, %zu bytes dropped",
                      to, static_cast<long long>(m_takeLimit.count()), tr, bytes);
        if (m_log) m_log(line);
    };
    size_t bytes = 0;
    if (window.sending) {
        log(window.sendingTr, window.sendingBytes);
        bytes += window.sendingBytes;
        // The copy on its way waits in the socket to the window's process, which takes nothing:
        // given up, its bytes are freed now, not when (or if) the process runs again.
        CWinMsg::AbandonSends(to);
    }
    for (const Copy& copy : window.queue) {
        log(copy.tr, copy.data->size());
        bytes += copy.data->size();
    }
    *m_held -= bytes;
}

std::string CClientRelay::MakeResult(const uint8_t* frame, size_t length) {
    ServerPacketHeader server;
    if (!ServerPacketHeader::Read(frame, length, server)) return {};
    ClientResultHeader result;
    result.requesterWindow = server.requesterWindow;
    result.requestKey = server.requestKey;
    result.SetTr(std::to_string(server.trNumber));
    result.fromServer = 1;
    result.errorCode = server.errorCode;
    std::string bytes(ClientResultHeader::kSize, '\0');
    result.Write(reinterpret_cast<uint8_t*>(bytes.data()));
    bytes.append(reinterpret_cast<const char*>(frame) + ServerPacketHeader::kSize,
                 length - ServerPacketHeader::kSize);
    return bytes;
}

void CClientRelay::RelayResult(const uint8_t* frame, size_t length) {
    const std::string result = MakeResult(frame, length);
    if (result.empty()) return;
    ServerPacketHeader server;
    ServerPacketHeader::Read(frame, length, server);
    auto asked = m_trWindows.find(server.trNumber);
    if (asked != m_trWindows.end()) {
        const zel::HWND window = asked->second;
        m_trWindows.erase(asked);
        std::shared_ptr<const std::string> kept;
        Queue(window, m_dialog, PT_RESULT, server.trNumber, result, kept);
        return;
    }
    Broadcast(PT_RESULT, result, 0, server.trNumber);
}

void CClientRelay::RelayRealtime(uint32_t type, const uint8_t* frame, size_t length) {
    ServerPacketHeader server;
    if (!ServerPacketHeader::Read(frame, length, server)) return;
    Broadcast(type,
              std::string_view(reinterpret_cast<const char*>(frame) + ServerPacketHeader::kSize,
                               length - ServerPacketHeader::kSize),
              0, server.trNumber);
}

void CClientRelay::Broadcast(uint32_t copyId, std::string_view data, zel::HWND from, uint32_t tr) {
    // A copy: a window's handler may register another window while this loop runs. Each window
    // counts the bytes until it has taken them.
    const std::vector<zel::HWND> clients = m_clients;
    std::shared_ptr<const std::string> kept;
    for (zel::HWND client : clients)
        Queue(client, from, copyId, tr, data, kept);
}

void CClientRelay::BroadcastBusState() {
    const std::string text = std::to_string(m_nBusEnabled);
    Broadcast(PT_BUS_SWITCH, std::string_view(text.c_str(), text.size() + 1));
}

void CClientRelay::SetSessionTag(std::string tag) {
    m_sessionTag = std::move(tag);
    if (!m_sessionTag.empty()) Broadcast(PT_SESSION_TAG, m_sessionTag);
}

std::string CClientRelay::MakeLoginBlock(std::string_view loginBlock, std::string_view accountBlock,
                                         std::string_view caBlock) {
    std::string payload(kLoginBlockSize, '\0');
    payload.replace(0, std::min(loginBlock.size(), kLoginBlockSize), loginBlock.substr(0, kLoginBlockSize));
    payload += accountBlock.empty() ? std::string(6, '\0') : std::string(accountBlock);
    payload += caBlock.empty() ? std::string(4, '\0') : std::string(caBlock);
    return payload;
}
