#pragma once
// The demo user a request on the bus comes from. A client's private reply subjects are
// "_INBOX.<user>.<...>", and nats-server lets only that user read them, so the reply subject
// names who will see the answer: the services answer for that user and for no one named in the
// request's body.

#include <string>

// The demo user whose inbox the reply subject is; empty for any other subject (a quote topic,
// another user's batches, the service user's own inbox), which the services leave unanswered.
std::string RequesterOf(const std::string& replySubject);
