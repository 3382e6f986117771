#pragma once
// A DDE handler that answers from a table of values and records every call.

#include "dde/DdeServer.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class DdeHandlerDouble : public dde::IDdeHandler {
public:
    bool OnConnect(const std::string& service, const std::string& topic) override {
        calls.push_back("connect " + service + " " + topic);
        return acceptConnect;
    }
    bool OnAdviseStart(dde::ConvId, const std::string& topic, const std::string& item) override {
        calls.push_back("start " + topic + " " + item);
        return item != "refused";
    }
    bool OnAdviseStop(dde::ConvId, const std::string& topic, const std::string& item) override {
        calls.push_back("stop " + topic + " " + item);
        return true;
    }
    std::optional<std::string> OnRequest(dde::ConvId, const std::string&, const std::string& item) override {
        calls.push_back("request " + item);
        if (onRequest) onRequest();
        auto it = values.find(item);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::optional<std::string> OnAdviseRequest(dde::ConvId, const std::string&, const std::string& item) override {
        calls.push_back("advreq " + item);
        auto it = values.find(item);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void OnUnregister(const std::string& service) override { calls.push_back("unregister " + service); }

    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& call : calls) n += call.rfind(prefix, 0) == 0;
        return n;
    }

    bool acceptConnect = true;
    std::function<void()> onRequest; // runs inside the request, as a handler's box would
    std::map<std::string, std::string> values;
    std::vector<std::string> calls;
};
