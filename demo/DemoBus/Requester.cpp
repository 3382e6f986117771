/*
 * Takes the user level out of an inbox subject and gives the demo user whose escaped id equals it.
 */
#include "Requester.h"

#include "DemoBroker/DemoUsers.h"
#include "msgbus/BusTopic.h"

std::string RequesterOf(const std::string& replySubject) {
    static const std::string kPrefix = "_INBOX.";
    if (replySubject.rfind(kPrefix, 0) != 0) return {};
    const size_t end = replySubject.find('.', kPrefix.size());
    // "_INBOX.amy.7" has the level "amy"; "_INBOX.amy." is refused.
    if (end == std::string::npos || end + 1 == replySubject.size()) return {};
    const std::string level = replySubject.substr(kPrefix.size(), end - kPrefix.size());
    for (const CDemoUser& user : CDemoUsers::All())
        if (CBusTopic::EscapeLevel(user.id) == level) return user.id;
    return {};
}
