#include "JsonServices.h"

#include "JsonFields.h"

#include <QJsonDocument>

namespace {

struct Function {
    const char* name;
    const char* queue;
    const char* nest;
};

// The functions served, with the queue and "nest" the client sends them with.
const Function kFunctions[] = {
    {"recordUserInfo", "backlog_recorduserinfo", "jobdone_recorduserinfo"},
    {"fetchsise", "backlog_sise", "jobdone_sise"},
    {"fetchmstr", "backlog_mstr", "jobdone_mstr"},
    {"fetchnearmonth", "backlog_nearmonth", "jobdone_nearmonth"},
    {"fetchohlc", "backlog", "jobdone"},
    {"fetchbill", "backlog_bill", "jobdone_bill"},
    {"fetchAuthorityPrice", "backlog_authority", "jobdone_authority"},
    {"fetchNightMarketFu", "backlog_HisFu", "jobdone_HisFu"},
};

std::string Text(const QJsonObject& reply) {
    return QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString();
}

// The error reply in the member the function's reply keeps its error code in.
SJsonReply Refused(const std::string& func, const std::string& trCode) {
    return {trCode, Text({{func == "fetchohlc" ? "errCode" : "errcode", kBadRequest}}), func};
}

} // namespace

SJsonReply CJsonServices::Answer(const std::string& requester, const std::string& queue,
                                 const std::string& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        for (const Function& function : kFunctions)
            if (queue == function.queue) return Refused(function.name, function.nest);
        return Refused({}, {});
    }
    const QJsonObject request = document.object();
    const std::string func = Member(request, "func").toStdString();
    const std::string trCode = Member(request, "nest").toStdString();
    const QString user = QString::fromStdString(requester);
    QJsonObject reply;
    if (func == "fetchsise")
        reply = m_quotes.Sise(request);
    else if (func == "fetchohlc")
        reply = m_quotes.Ohlc(request);
    else if (func == "fetchmstr")
        reply = m_quotes.Mstr(request);
    else if (func == "fetchnearmonth")
        reply = m_quotes.NearMonth(request);
    else if (func == "fetchbill")
        reply = m_accounts.Bill(user, request);
    else if (func == "fetchNightMarketFu")
        reply = m_accounts.NightOrders(user, request);
    else if (func == "recordUserInfo")
        reply = m_accounts.RecordUserInfo(user, request);
    else if (func == "fetchAuthorityPrice")
        reply = QJsonObject();
    else
        return Refused(func, trCode);
    return {trCode, Text(reply), func};
}
