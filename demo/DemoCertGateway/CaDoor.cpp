#include "CaDoor.h"
#include "Scenario.h"
#include "TestCa.h"

#include "Codec/CaMessage.h"
#include "Codec/Fill.h"
#include "OpenSslHandles.h"
#include "PinKey.h"
#include "ZelCommon/FileBytes.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <filesystem>

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <cstdlib>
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

std::string Text(const ASN1_STRING* text) {
    return text ? std::string(reinterpret_cast<const char*>(text->data), static_cast<size_t>(text->length)) : "";
}

template <class R> std::vector<unsigned char> DerOf(const R& record) {
    const int length = Encode(&record, nullptr);
    std::vector<unsigned char> bytes(length > 0 ? static_cast<size_t>(length) : 0);
    unsigned char* cursor = bytes.data();
    if (length > 0) Encode(&record, &cursor);
    return bytes;
}

bool ValidCn(const std::string& cn) {
    return !cn.empty() && cn.size() <= 64 &&
           std::all_of(cn.begin(), cn.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

// New, MAC form: the new key signs the request information, the holder's key makes the MAC.
CHttpReply AnswerNew(const CaMessage& request, const NewCertRequest& asked, const CTestCa& ca, const std::string& folder) {
    const SignedNewCertRequestInfo& signedInfo = *asked.signedInfo;
    const SubjectInfo& subject = *signedInfo.info->subject;
    const std::string cn = Text(subject.name->commonName.get());
    const std::string unit = Text(subject.name->organizationalUnitName.get());
    if (!subject.publicKeys || !subject.publicKeys->signatureKey || unit.empty())
        return Error(request, 3, "the subject has no public key or no unit");
    EVP_PKEY* key = X509_PUBKEY_get0(subject.publicKeys->signatureKey.get());
    const std::vector<unsigned char> info = DerOf(*signedInfo.info);
    EVP_MD_CTX* verify = EVP_MD_CTX_new();
    const bool signedByKey = key && verify && EVP_DigestVerifyInit(verify, nullptr, EVP_sha1(), nullptr, key) == 1 &&
                             EVP_DigestVerify(verify, signedInfo.signature->data,
                                              static_cast<size_t>(signedInfo.signature->length), info.data(),
                                              info.size()) == 1;
    EVP_MD_CTX_free(verify);
    if (!signedByKey) return Error(request, 4, "the new key's signature does not verify");
    std::string authKey;
    if (!ValidCn(cn) || !CFileBytes::Read(CaAuthKeyFile(folder, cn), authKey) || authKey.size() != 16)
        return Error(request, 5, "no such holder");
    static const unsigned char zeroIv[8] = {};
    unsigned char mac[8];
    const bool macGood = asked.protection && asked.protection->type == V_ASN1_OCTET_STRING &&
                         asked.protection->length == 8 &&
                         ulmar::MacOverDer(signedInfo, reinterpret_cast<const unsigned char*>(authKey.data()), zeroIv,
                                           mac) &&
                         CRYPTO_memcmp(mac, asked.protection->data, 8) == 0;
    OPENSSL_cleanse(authKey.data(), authKey.size());
    if (!macGood) return Error(request, 6, "the request's MAC does not check out");
    CTestCa::Issued issued;
    if (!ca.Issue(key, cn, unit, 365, issued))
        return Error(request, 9, "the certificate could not be issued");
    auto body = Make<NewCertResponse>();
    body->info = Make<NewCertResponseInfo>();
    body->info->tag = NewText(Kind::Printable, "UqCaNeWr");
    body->info->version = NewInteger(1);
    body->info->requester = Make<DirName>();
    body->info->subject = Make<SubjectInfo>();
    body->hashes = Make<HashList>();
    SetAlgorithm(body->hashes->hashAlgorithm.get(), NID_sha1);
    body->certificates = std::vector<Own<X509>>();
    body->certificates->push_back(CertOf(issued.der));
    body->certificates->push_back(CertOf(ca.IssuingDer()));
    body->certificates->push_back(CertOf(ca.RootDer()));
    return Reply(request, kNewCertResponse, std::move(body));
}

} // namespace

std::string CaAuthKeyFile(const std::string& folder, const std::string& cn) { return folder + "/ca-authkeys/" + cn; }

bool MakeCaAuthKeys(const std::string& folder, const std::vector<std::string>& cns) {
    std::error_code ec;
    std::filesystem::create_directories(folder + "/ca-authkeys", ec);
    std::filesystem::permissions(folder + "/ca-authkeys", std::filesystem::perms::owner_all, ec);
    for (const std::string& cn : cns) {
        if (!ValidCn(cn) || std::filesystem::exists(CaAuthKeyFile(folder, cn))) continue;
        std::string key(16, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), 16) != 1 ||
            !CFileBytes::WriteReplacing(CaAuthKeyFile(folder, cn), key, 0600))
            return false;
        OPENSSL_cleanse(key.data(), key.size());
    }
    return true;
}

CHttpReply AnswerCaRequest(const CHttpRequest& request, const CTestCa& ca, const std::string& folder,
                           const CGatewayScenario& scenario) {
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
    const std::string fault = scenario.Fault("uqca");
    if (fault == "error") {
        long code = 1;
        std::string text;
        for (const auto& [field, value] : scenario.ReplyFields("uqca")) {
            if (field == "Code") code = std::strtol(value.c_str(), nullptr, 10);
            if (field == "Message") text = value;
        }
        return Error(message, code, text);
    }
    if (fault == "otherbody") return AnswerQuery(message, QueryCertRequest());
    if (fault == "baddigest" && message.bodyDigest && message.bodyDigest->length > 0)
        message.bodyDigest->data[message.bodyDigest->length - 1] ^= 1;
    if (request.contentType == "application/uqca-query") {
        if (const auto* get = message.body->As<GetCertRequest>()) return AnswerGet(message, *get, ca);
        if (const auto* query = message.body->As<QueryCertRequest>()) return AnswerQuery(message, *query);
    }
    if (request.contentType == "application/uqca-certification")
        if (const auto* asked = message.body->As<NewCertRequest>(); asked && !asked->knownHashes && !asked->authCertSerial)
            return AnswerNew(message, *asked, ca, folder);
    return Error(message, 2, "request kind not served by the demo CA");
}
