#pragma once
// The relay's sends held until the test lets each end: the sender keeps every copy with its end
// call, so copies wait as they do for a window of a slow or stopped process.
#include "ClientHeaders.h"
#include "Pelion/dialog/ClientRelay.h"
#include "PelionMessages.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct HeldSends {
    using Outcome = CClientRelay::Outcome;
    struct Sent {
        zel::HWND to;
        uint32_t copyId;
        std::string data;
        std::function<void(Outcome)> ended;
    };
    explicit HeldSends(CClientRelay& relay) : relay(relay) {
        relay.SetSender([this](zel::HWND to, zel::HWND, uint32_t copyId, std::string_view data,
                               std::function<void(Outcome)> ended) {
            sent.push_back({to, copyId, std::string(data), std::move(ended)});
        });
    }
    // What the relay sends while it ends goes nowhere.
    ~HeldSends() {
        relay.SetSender([](zel::HWND, zel::HWND, uint32_t, std::string_view, std::function<void(Outcome)>) {});
    }
    // Ends the send with that index as given (each send ends once).
    void End(size_t index, Outcome outcome = Outcome::Taken) {
        if (auto ended = std::exchange(sent.at(index).ended, nullptr)) ended(outcome);
    }
    // Every send so far taken, and what each take brings on.
    void TakeAll() {
        for (size_t i = 0; i < sent.size(); ++i)
            End(i);
    }
    // The first body byte of every result sent, in order.
    std::string Results() const {
        std::string ordinals;
        for (const Sent& s : sent)
            if (s.copyId == PT_RESULT) ordinals += s.data.at(ClientResultHeader::kSize);
        return ordinals;
    }
    // The sends from the given index on (to the window given, or to any), as "<copy id>:<bytes>"
    // (a result's without its header) with a zero byte shown as '.'.
    std::vector<std::string> From(size_t index, zel::HWND to = 0) const {
        std::vector<std::string> shown;
        for (size_t i = index; i < sent.size(); ++i) {
            if (to != 0 && sent[i].to != to) continue;
            std::string bytes = sent[i].copyId == PT_RESULT ? sent[i].data.substr(ClientResultHeader::kSize) : sent[i].data;
            std::replace(bytes.begin(), bytes.end(), '\0', '.');
            shown.push_back(std::to_string(sent[i].copyId) + ":" + bytes);
        }
        return shown;
    }

    CClientRelay& relay;
    std::vector<Sent> sent;
};
