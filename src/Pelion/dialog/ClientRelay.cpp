#include "ClientRelay.h"

#include "ClientHeaders.h"
#include "ServerPacketHeader.h"

#include <QTimer>

#include <algorithm>
#include <cstdio>

CClientRelay::CClientRelay(zel::HWND dialog, LogLine log)
    : m_dialog(dialog), m_log(std::move(log)), m_watch(std::make_unique<QTimer>()) {
    m_sender = [](zel::HWND to, zel::HWND from, uint32_t copyId, std::string_view data,
                  std::function<void(Outcome)> ended) {
        CWinMsg::SendCopyDataAsync(to, from, copyId, data, [ended = std::move(ended)](const CSendResult& sent) {
            ended(sent.delivered ? Outcome::Taken : sent.abandoned ? Outcome::Abandoned : Outcome::Gone);
        });
    };
    QObject::connect(m_watch.get(), &QTimer::timeout, [this] { CheckTakes(); });
}

CClientRelay::~CClientRelay() = default;

bool CClientRelay::Register(zel::HWND client, std::string_view loginBlock) {
    if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end()) return false;
    m_clients.push_back(client);
    m_windows[client].process = CWinMsg::ProcessOf(client);
    std::shared_ptr<const std::string> block, tag;
    Queue(client, NewCopy(PT_LOGIN_BLOCK), loginBlock, block);
    if (!m_sessionTag.empty()) Queue(client, NewCopy(PT_SESSION_TAG), m_sessionTag, tag);
    BroadcastBusState();
    return true;
}

bool CClientRelay::Quiet() const {
    return std::none_of(m_windows.begin(), m_windows.end(),
                        [](const auto& entry) { return entry.second.onWay || !entry.second.queue.empty(); });
}

void CClientRelay::Queue(zel::HWND to, Copy copy, std::string_view data, std::shared_ptr<const std::string>& kept,
                         bool first) {
    Window& window = m_windows[to];
    copy.bytes = data.size();
    if (window.givenUp) {
        Dropped(to, copy, "has taken nothing since it was given up");
        if (!window.onWay) SendProbe(to, window);
        return;
    }
    copy.counted = true;
    *m_held += copy.bytes;
    // A window still busy with earlier copies gets this one later, from a copy of the bytes (one
    // for all such windows); an idle window gets them as they are, without a copy.
    if (window.onWay || window.pumping || !window.queue.empty()) {
        if (!kept) kept = std::make_shared<const std::string>(data);
        copy.data = kept;
        if (first)
            window.queue.push_front(std::move(copy));
        else
            window.queue.push_back(std::move(copy));
        return;
    }
    window.pumping = true;
    Send(to, window, std::move(copy), data, kept);
    window.pumping = false;
    Pump(to);
}

void CClientRelay::Send(zel::HWND to, Window& window, Copy copy, std::string_view data,
                        std::shared_ptr<const std::string>& kept) {
    const uint64_t id = ++m_nextSendId;
    const zel::HWND from = copy.from;
    const uint32_t copyId = copy.copyId;
    window.sendId = id;
    if (!copy.firstSent) copy.firstSent = m_now();
    window.onWay = std::move(copy);
    if (!window.givenUp && !m_watch->isActive())
        m_watch->start(int(std::clamp<int64_t>(m_takeLimit.count() / 4, 1, 1000)));
    m_sender(to, from, copyId, data, [this, alive = std::weak_ptr<int>(m_lifetime), to, id](Outcome outcome) {
        if (alive.lock()) Ended(to, id, outcome);
    });
    // Still on its way to a window of another process that has other windows: the bytes are kept
    // for a send again should the connection be given up for one of those.
    if (window.sendId == id && window.onWay && !window.onWay->data && HasSibling(to, window)) {
        if (!kept) kept = std::make_shared<const std::string>(data);
        window.onWay->data = kept;
    }
}

bool CClientRelay::HasSibling(zel::HWND to, const Window& window) const {
    return window.process != 0 && std::any_of(m_clients.begin(), m_clients.end(), [&](zel::HWND client) {
               const auto it = m_windows.find(client);
               return client != to && it != m_windows.end() && it->second.process == window.process;
           });
}

void CClientRelay::Pump(zel::HWND to) {
    Window& window = m_windows[to];
    if (window.pumping) return;
    window.pumping = true;
    // A loop, not a call per copy from the last one's end: a window of this process takes each
    // copy before its send returns.
    while (!window.onWay && !window.queue.empty()) {
        Copy copy = std::move(window.queue.front());
        window.queue.pop_front();
        std::shared_ptr<const std::string> bytes = copy.data; // alive while the send reads them
        Send(to, window, std::move(copy), *bytes, bytes);
    }
    window.pumping = false;
}

void CClientRelay::Ended(zel::HWND to, uint64_t id, Outcome outcome) {
    auto it = m_windows.find(to);
    if (it == m_windows.end() || it->second.sendId != id || !it->second.onWay) return;
    Window& window = it->second;
    Copy copy = std::move(*window.onWay);
    window.onWay.reset();
    switch (outcome) {
    case Outcome::Taken:
        window.lastTake = m_now();
        if (copy.counted) *m_held -= copy.bytes;
        Settle(copy);
        if (window.givenUp) {
            // It runs again: what it missed may have changed the session and the bus switch.
            window.givenUp = false;
            char line[96];
            std::snprintf(line, sizeof line, "Client window %#x takes again", to);
            if (m_log) m_log(line);
            std::shared_ptr<const std::string> bus, tag;
            const std::string state = BusStateText();
            const bool pumping = std::exchange(window.pumping, true); // both wait, so that the tag goes first
            Queue(to, NewCopy(PT_BUS_SWITCH), state, bus, true);
            if (!m_sessionTag.empty()) Queue(to, NewCopy(PT_SESSION_TAG), m_sessionTag, tag, true);
            window.pumping = pumping;
        }
        break;
    case Outcome::Abandoned:
        // Its connection was given up for another window of its process: not handled, so it
        // goes again, ahead of the others; a second time it is dropped.
        if (window.givenUp) {
            SendProbe(to, window);
        } else if (!copy.retried && copy.data) {
            copy.retried = true;
            window.queue.push_front(std::move(copy));
        } else {
            Dropped(to, copy, "lost the copy on its way to a connection given up");
        }
        break;
    case Outcome::Gone:
        // A probe is this relay's own: the next copy relayed sends another.
        if (!window.givenUp) Dropped(to, copy, "is not reached");
        break;
    }
    Pump(to);
}

bool CClientRelay::Stalled(const Window& window) const {
    if (!window.onWay || window.givenUp) return false;
    const Clock::time_point since = std::max(window.lastTake, window.onWay->firstSent.value_or(window.lastTake));
    return m_now() - since >= m_takeLimit;
}

void CClientRelay::CheckTakes() {
    std::vector<zel::HWND> stalled;
    for (const auto& [hwnd, window] : m_windows)
        if (Stalled(window)) stalled.push_back(hwnd);
    // Giving up one window sends the copy on its way to each of its siblings again; that copy
    // keeps its time, so a sibling that took nothing either is given up in the same round.
    for (zel::HWND hwnd : stalled)
        if (Stalled(m_windows[hwnd])) GiveUp(hwnd);
    const bool waiting = std::any_of(m_windows.begin(), m_windows.end(),
                                     [](const auto& entry) { return entry.second.onWay && !entry.second.givenUp; });
    if (!waiting) m_watch->stop();
}

void CClientRelay::GiveUp(zel::HWND to) {
    Window& window = m_windows[to];
    window.givenUp = true;
    std::optional<Copy> onWay = std::exchange(window.onWay, std::nullopt);
    std::deque<Copy> queue = std::exchange(window.queue, {});
    // The copy on its way waits in the socket to the window's process, which takes nothing:
    // given up, its bytes are freed now, not when (or if) the process runs again. First, so that
    // what the drops below post to that process goes on a connection of its own.
    if (onWay) CWinMsg::AbandonSends(to);
    char why[64];
    std::snprintf(why, sizeof why, "took nothing for %lld ms", static_cast<long long>(m_takeLimit.count()));
    if (onWay) Dropped(to, *onWay, why);
    for (Copy& copy : queue)
        Dropped(to, copy, why);
    if (!window.onWay) SendProbe(to, window); // (a watcher told of a drop may have relayed meanwhile)
}

void CClientRelay::SendProbe(zel::HWND to, Window& window) {
    // The bus switch, which a window may be told any time: two bytes that tell when the window
    // takes again, where a relayed copy (up to a whole frame) would wait in the socket to a
    // stopped process, counted nowhere.
    Copy probe = NewCopy(PT_BUS_SWITCH);
    auto bytes = std::make_shared<const std::string>(BusStateText());
    probe.data = bytes;
    probe.bytes = bytes->size();
    Send(to, window, std::move(probe), *bytes, bytes);
}

void CClientRelay::Dropped(zel::HWND to, Copy& copy, const char* why) {
    if (copy.counted) *m_held -= copy.bytes;
    copy.counted = false;
    char line[192];
    std::snprintf(line, sizeof line, "ERROR: Client window %#x %s: TR%06u, %zu bytes dropped", to, why, copy.tr,
                  copy.bytes);
    if (m_log) m_log(line);
    Settle(copy);
}

void CClientRelay::Settle(Copy& copy) {
    if (copy.settled) std::exchange(copy.settled, nullptr)();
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
        Queue(window, NewCopy(PT_RESULT, m_dialog, server.trNumber), result, kept);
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
        Queue(client, NewCopy(copyId, from, tr), data, kept);
}

std::string CClientRelay::BusStateText() const {
    const std::string text = std::to_string(m_nBusEnabled);
    return std::string(text.c_str(), text.size() + 1);
}

void CClientRelay::BroadcastBusState() { Broadcast(PT_BUS_SWITCH, BusStateText()); }

void CClientRelay::SetSessionTag(std::string tag, zel::HWND watched, std::function<void()> settled) {
    m_sessionTag = std::move(tag);
    bool watching = false;
    if (!m_sessionTag.empty()) {
        const std::vector<zel::HWND> clients = m_clients;
        std::shared_ptr<const std::string> kept;
        for (zel::HWND client : clients) {
            // A tag still waiting is an earlier session's: behind this one it would undo it.
            std::deque<Copy>& queue = m_windows[client].queue;
            for (auto it = queue.begin(); it != queue.end();) {
                if (it->copyId != PT_SESSION_TAG) {
                    ++it;
                    continue;
                }
                Copy old = std::move(*it);
                it = queue.erase(it);
                if (old.counted) *m_held -= old.bytes;
                Settle(old);
            }
            Copy copy = NewCopy(PT_SESSION_TAG);
            if (client == watched && settled) {
                copy.settled = std::exchange(settled, nullptr);
                watching = true;
            }
            // Ahead of the copies waiting: the window may act on them, and must do so for this session.
            Queue(client, std::move(copy), m_sessionTag, kept, true);
        }
    }
    if (!watching && settled) settled();
}

std::string CClientRelay::MakeLoginBlock(std::string_view loginBlock, std::string_view accountBlock,
                                         std::string_view caBlock) {
    std::string payload(kLoginBlockSize, '\0');
    payload.replace(0, std::min(loginBlock.size(), kLoginBlockSize), loginBlock.substr(0, kLoginBlockSize));
    payload += accountBlock.empty() ? std::string(6, '\0') : std::string(accountBlock);
    payload += caBlock.empty() ? std::string(4, '\0') : std::string(caBlock);
    return payload;
}
