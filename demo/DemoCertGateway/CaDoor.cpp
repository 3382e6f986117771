/*
 * Turns one HTTP request into the demo CA's answer. A method other than POST gets status 405 and a
 * body that does not decode gets 400. A decoded message first meets the scenario's "uqca" switch,
 * which can answer in place of the handlers or alter the digest to be echoed; after that Dispatch
 * chooses the handler.
 */
#include "CaDoor.h"
#include "CaDoorReply.h"
#include "GatewayState.h"
#include "RequestLog.h"
#include "Scenario.h"

#include <cstdlib>

using namespace cadoor;

namespace cadoor {

void Note(const Context& context, const std::string& line) {
    CRequestLog::Append(CaRequestLogFile(context.state.GatewayFolder()), line);
}

} // namespace cadoor

namespace {

// Content type and body kind must agree: a new-certificate request sent as
// "application/uqca-query" matches no handler and gets error 2.
CHttpReply Dispatch(const Context& context, const std::string& contentType) {
    const CaBody& body = *context.request.body;
    if (contentType == "application/uqca-query") {
        if (const auto* get = body.As<GetCertRequest>()) return AnswerGet(context, *get);
        if (const auto* query = body.As<QueryCertRequest>()) return AnswerQuery(context, *query);
    }
    if (contentType == "application/uqca-certification") {
        if (const auto* asked = body.As<NewCertRequest>()) return AnswerNew(context, *asked);
        if (const auto* asked = body.As<ExtendCertRequest>()) return AnswerExtend(context, *asked);
        if (const auto* asked = body.As<RevokeCertRequest>()) return AnswerRevoke(context, *asked);
    }
    if (contentType == "application/uqca-registration")
        if (const auto* asked = body.As<RaRegRequest>()) return AnswerRegistration(context, *asked);
    return Error(context.request, 2, "request kind not served by the demo CA");
}

} // namespace

std::string CaRequestLogFile(const std::string& folder) { return folder + "/ca-requests.log"; }

CHttpReply AnswerCaRequest(const CHttpRequest& request, CGatewayState& state, const CGatewayScenario& scenario) {
    CHttpReply refusal;
    if (request.method != "POST") {
        refusal.status = 405;
        return refusal;
    }
    CaMessage message(Side::Authority);
    const auto* cursor = reinterpret_cast<const unsigned char*>(request.body.data());
    // The body is tested too, because Dispatch dereferences it.
    if (!DecodeInto(message, &cursor, static_cast<long>(request.body.size())) || !message.body) {
        refusal.status = 400;
        return refusal;
    }
    const std::string fault = scenario.Fault("uqca");
    if (fault == "error") {
        // Used when the scenario sets no Code; the text then likewise stays empty unless Message
        // is set.
        long code = 1;
        std::string text;
        for (const auto& [field, value] : scenario.ReplyFields("uqca")) {
            if (field == "Code") code = std::strtol(value.c_str(), nullptr, 10);
            if (field == "Message") text = value;
        }
        return Error(message, code, text);
    }
    if (fault == "otherbody") return Reply(message, kQueryCertResponse, NoHits());
    // Flips the lowest bit of the last byte, so 0x3A becomes 0x3B. Encoded copies the digest from
    // this message into the reply. The length test keeps the index from going below 0.
    if (fault == "baddigest" && message.bodyDigest && message.bodyDigest->length > 0)
        message.bodyDigest->data[message.bodyDigest->length - 1] ^= 1;
    return Dispatch(Context{state, scenario, message}, request.contentType);
}
