#include "msgbus/BusTopic.h"

#include "BusError.h"

#include <algorithm>

namespace {

bool MustEscape(unsigned char c) {
    return c <= ' ' || c >= 0x7f || c == '.' || c == '%';
}

void AppendEscaped(std::string& out, unsigned char c) {
    static const char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void AppendLevel(std::string& out, std::string_view level, bool escapeSlash) {
    if (level.empty()) {
        out += '%';
        return;
    }
    if (level == "*" || level == ">") {
        out += level;
        return;
    }
    for (unsigned char c : level) {
        if (MustEscape(c) || c == '*' || c == '>' || (escapeSlash && c == '/'))
            AppendEscaped(out, c);
        else
            out += static_cast<char>(c);
    }
}

} // namespace

bool CBusTopic::ToSubject(std::string_view topic, std::string& subject) {
    subject.clear();
    if (topic.empty()) return BusError(kBusFail, BusSubCode::InvalidTopic, "empty topic") == kBusOk;
    if (topic.size() > kBusMaxTopicLength)
        return BusError(kBusFail, BusSubCode::TopicTooLarge, "topic longer than 250 bytes") == kBusOk;
    // Most topics need no escape and have no empty level: their subject is the topic with dots
    // for slashes, made in one copy.
    bool plain = topic.front() != '/' && topic.back() != '/';
    for (size_t k = 0; plain && k < topic.size(); ++k) {
        const auto c = static_cast<unsigned char>(topic[k]);
        plain = !MustEscape(c) && c != '*' && c != '>' && (c != '/' || topic[k + 1] != '/');
    }
    if (plain) {
        subject.assign(topic);
        std::replace(subject.begin(), subject.end(), '/', '.');
        return true;
    }
    subject.reserve(topic.size() + 8);
    size_t start = 0;
    while (true) {
        const size_t slash = topic.find('/', start);
        AppendLevel(subject, topic.substr(start, slash - start), false);
        if (slash == std::string_view::npos) break;
        subject += '.';
        start = slash + 1;
    }
    return true;
}

std::string CBusTopic::FromSubject(std::string_view subject) {
    std::string topic;
    if (subject.find('%') == std::string_view::npos) {
        // Nothing escaped and no empty level.
        topic.assign(subject);
        std::replace(topic.begin(), topic.end(), '.', '/');
        return topic;
    }
    topic.reserve(subject.size());
    size_t start = 0;
    while (true) {
        const size_t dot = subject.find('.', start);
        const std::string_view token = subject.substr(start, dot - start);
        if (token != "%") {
            for (size_t k = 0; k < token.size(); ++k) {
                if (token[k] == '%' && k + 2 < token.size() && HexValue(token[k + 1]) >= 0 &&
                    HexValue(token[k + 2]) >= 0) {
                    topic += static_cast<char>(HexValue(token[k + 1]) * 16 + HexValue(token[k + 2]));
                    k += 2;
                } else {
                    topic += token[k];
                }
            }
        }
        if (dot == std::string_view::npos) break;
        topic += '/';
        start = dot + 1;
    }
    return topic;
}

std::string CBusTopic::EscapeLevel(std::string_view level) {
    std::string out;
    AppendLevel(out, level, true);
    return out;
}

bool CBusTopic::HasWildcard(std::string_view topic) {
    size_t start = 0;
    while (true) {
        const size_t slash = topic.find('/', start);
        const std::string_view level = topic.substr(start, slash - start);
        if (level == "*" || level == ">") return true;
        if (slash == std::string_view::npos) return false;
        start = slash + 1;
    }
}
