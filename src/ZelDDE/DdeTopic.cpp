#include "DdeTopic.h"

std::string TrimRight(std::string text) {
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    return text;
}

CDdeTopic CDdeTopic::Split(const std::string& topic) {
    CDdeTopic parts;
    const size_t open = topic.find('<');
    const size_t close = topic.find('>');
    parts.group = topic.substr(0, open);
    parts.key = open == std::string::npos ? topic : topic.substr(open);
    if (open != std::string::npos && close != std::string::npos && open < close)
        parts.nome = TrimRight(topic.substr(open + 1, close - open - 1));
    if (close != std::string::npos) parts.code = TrimRight(topic.substr(close + 1));
    return parts;
}
