#pragma once
// Bus topics and NATS subjects. Topic levels are separated by "/", subject tokens by ".". Inside
// a level ".", "%", blanks and bytes outside printable ASCII travel as %XX, so that every topic
// comes back unchanged; "*" and ">" are wildcards only as whole levels and travel as %XX
// elsewhere. An empty level travels as a lone "%", which no escaped level can be.

#include "msgbus/MsgBusExport.h"

#include <string>
#include <string_view>

// Topics longer than this are refused.
constexpr size_t kBusMaxTopicLength = 250;

class ZEL_MSGBUS_API CBusTopic {
public:
    // False (with the last error set) for an empty or too long topic.
    static bool ToSubject(std::string_view topic, std::string& subject);
    static std::string FromSubject(std::string_view subject);
    // One level on its own, "/" escaped too (user names and cache names inside a subject).
    static std::string EscapeLevel(std::string_view level);
    static bool HasWildcard(std::string_view topic);
};
