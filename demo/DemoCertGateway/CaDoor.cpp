#include "CaDoor.h"
#include "TestCa.h"

#include "Codec/CaMessage.h"
#include "Codec/Fill.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <string_view>

using namespace ulmar::der;

namespace {

constexpr const char* kReplyType = "application/octet-stream";

// Encoded with the body's own digest taken from the request, so the toolkit can match it.
CHttpReply Reply(const CaMessage& request, int code, auto body) {
    CaMessage reply(Side::Authority);
    ASN1_INTEGER_set(reply.version.get(), 1);
    SetTimeFromText(reinterpret_cast<ASN1_TIME*>(reply.time.get()), nullptr);
    if (request.bodyDigest)
        reply.bodyDigest.reset(ASN1_STRING_dup(request.bodyDigest.get()));
    reply.versionText = NewText(Kind::Printable, "Qorca V1.0");
    reply.body->Set(code, std::move(body));
    const int length = Encode(&reply, nullptr);
    CHttpReply answer;
    if (length <= 0) {
        answer.status = 500;
        return answer;
    }
    answer.body.resize(static_cast<size_t>(length));
    auto* cursor = reinterpret_cast<unsigned char*>(answer.body.data());
    Encode(&reply, &cursor);
    answer.contentType = kReplyType;
    return answer;
}

CHttpReply Error(const CaMessage& request, long code, std::string_view text) {
    auto error = Make<CaError>();
    error->code = NewInteger(code);
    error->message = NewStr(Kind::Bmp);
    LocalToBmp(error->message.get(), text.data(), static_cast<int>(text.size()));
    return Reply(request, kCaError, std::move(error));
}

Own<X509> CertOf(const std::string& der) {
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    return Own<X509>(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
}

// Get: the CA's certificates (the demo holds no user certificates under this door yet).
CHttpReply AnswerGet(const CaMessage& request, const GetCertRequest& get, const CTestCa& ca) {
    auto body = Make<GetCertResponse>();
    body->info = Make<GetCertResponseInfo>();
    const GetCertRequestInfo& asked = *get.info;
    body->info->requester.reset();
    body->info->requester = Make<DirName>();
    if (asked.requester && asked.requester->commonName)
        body->info->requester->commonName.reset(ASN1_STRING_dup(asked.requester->commonName.get()));
    body->certificates = std::vector<Own<X509>>();
    body->certificates->push_back(CertOf(ca.RootDer()));
    body->certificates->push_back(CertOf(ca.IssuingDer()));
    return Reply(request, kGetCertResponse, std::move(body));
}

// Query: one hit naming the searched id, for the demo's holders.
CHttpReply AnswerQuery(const CaMessage& request, const QueryCertRequest& query) {
    auto body = Make<QueryCertResponse>();
    body->tag = NewText(Kind::Printable, "UqDaCn3r");
    body->version = NewInteger(1);
    body->responder = Make<DirName>();
    body->status = NewStr(Kind::Enumerated);
    body->count = NewInteger(0);
    body->hits = EmptyList<std::unique_ptr<QueryHit>>();
    if (query.searchId) {
        auto hit = Make<QueryHit>();
        hit->subject->name->commonName.reset(ASN1_STRING_dup(query.searchId.get()));
        hit->idText.reset(ASN1_STRING_dup(query.searchId.get()));
        body->hits->push_back(std::move(hit));
        ASN1_INTEGER_set(body->count.get(), 1);
    }
    return Reply(request, kQueryCertResponse, std::move(body));
}

} // namespace

CHttpReply AnswerCaRequest(const CHttpRequest& request, const CTestCa& ca) {
    CHttpReply refusal;
    if (request.method != "POST") {
        refusal.status = 405;
        return refusal;
    }
    CaMessage message(Side::Authority);
    const auto* cursor = reinterpret_cast<const unsigned char*>(request.body.data());
    if (!DecodeInto(message, &cursor, static_cast<long>(request.body.size())) || !message.body) {
        refusal.status = 400;
        return refusal;
    }
    if (request.contentType == "application/uqca-query") {
        if (const auto* get = message.body->As<GetCertRequest>()) return AnswerGet(message, *get, ca);
        if (const auto* query = message.body->As<QueryCertRequest>()) return AnswerQuery(message, *query);
    }
    return Error(message, 2, "request kind not served by the demo CA");
}
