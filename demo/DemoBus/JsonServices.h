#pragma once
// The JSON services behind "REQ/HTS": a request carries one JSON text per function (with the
// queue that serves it); each gets one reply of the function's name ("FUNC"), the reply text
// ("REP") and the request's "nest" value ("TrCode"). A text that does not parse, or names no
// function served here, is answered with error code 400 and no rows.

#include "AccountReplies.h"
#include "QuoteReplies.h"

#include <string>

struct SJsonReply {
    std::string trCode;
    std::string rep;
    std::string func;
};

class CJsonServices {
public:
    CJsonServices(const CDemoMarket& market, DemoClock clock)
        : m_quotes(market), m_accounts(market, std::move(clock)) {}

    // One request text from the demo user the bus names as the sender; queue is the text's
    // entry of "reqTo", which tells the function when the text does not parse. Safe to call
    // from one thread at a time.
    SJsonReply Answer(const std::string& requester, const std::string& queue, const std::string& text);

private:
    CQuoteReplies m_quotes;
    CAccountReplies m_accounts;
};
