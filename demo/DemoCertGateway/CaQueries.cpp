// Query and get: holders are found by the start of their login id, person id or CN; a get
// fetches a holder's active certificates by name or by serial, with the CA's lists.
#include "CaDoorReply.h"
#include "GatewayState.h"
#include "Scenario.h"

namespace cadoor {

namespace {

constexpr const char* kOrganisation = "Demo Broker";
constexpr const char* kCountry = "TW";

bool Starts(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// The holder's active certificates, newest first.
std::vector<Own<X509>> ActiveCertsOf(CGatewayState& state, const std::string& cn) {
    std::vector<Own<X509>> certs;
    for (const CGatewayProfile& profile : state.Profiles().All()) {
        if (profile.cn != cn) continue;
        if (CCertRecord* record = state.Records().Newest(profile.loginId, CCertRecords::kActive, std::time(nullptr)))
            certs.push_back(CertOf(record->der));
    }
    return certs;
}

} // namespace

std::unique_ptr<QueryCertResponse> NoHits() {
    auto body = Make<QueryCertResponse>();
    body->tag = NewText(Kind::Printable, "UqDaCn3r");
    body->version = NewInteger(1);
    body->responder = Make<DirName>();
    body->status = NewStr(Kind::Enumerated);
    body->count = NewInteger(0);
    body->hits = EmptyList<std::unique_ptr<QueryHit>>();
    return body;
}

CHttpReply AnswerQuery(const Context& context, const QueryCertRequest& query) {
    auto body = NoHits();
    const std::string searched = Text(query.searchId.get());
    // Without a country the toolkit's get names no subject.
    const bool country = context.scenario.Fault("uqca") != "nocountry";
    for (const CGatewayProfile& profile : context.state.Profiles().All()) {
        if (searched.empty() || !(Starts(profile.loginId, searched) || Starts(profile.personId, searched) ||
                                  Starts(profile.cn, searched)))
            continue;
        auto hit = Make<QueryHit>();
        DirName& name = *hit->subject->name;
        name.countryName = country ? NewText(Kind::Printable, kCountry) : nullptr;
        name.organizationName = NewText(Kind::Printable, kOrganisation);
        name.organizationalUnitName = NewText(Kind::Printable, profile.custType.c_str());
        name.commonName = NewText(Kind::Printable, profile.cn.c_str());
        hit->idText = NewText(Kind::Printable, profile.personId.c_str());
        body->hits->push_back(std::move(hit));
    }
    ASN1_INTEGER_set(body->count.get(), static_cast<long>(body->hits->size()));
    Note(context, "query " + searched + " hits=" + std::to_string(body->hits->size()));
    return Reply(context.request, kQueryCertResponse, std::move(body));
}

CHttpReply AnswerGet(const Context& context, const GetCertRequest& get) {
    const GetCertRequestInfo& asked = *get.info;
    auto body = Make<GetCertResponse>();
    body->info = Make<GetCertResponseInfo>();
    if (asked.requester && asked.requester->commonName)
        body->info->requester->commonName.reset(ASN1_STRING_dup(asked.requester->commonName.get()));
    body->certificates = std::vector<Own<X509>>();
    std::string named = "nobody";
    if (asked.subject && asked.subject->name && asked.subject->name->commonName) {
        named = "CN=" + Text(asked.subject->name->commonName.get());
        body->certificates = ActiveCertsOf(context.state, Text(asked.subject->name->commonName.get()));
    } else if (asked.serialNumber) {
        named = "serial=" + CertSerialText(asked.serialNumber.get());
        if (Own<X509> cert = ActiveCert(context.state, asked.serialNumber.get())) body->certificates->push_back(std::move(cert));
    }
    Note(context, "get " + named + " certificates=" + std::to_string(body->certificates->size()));
    CaLists lists = MakeCaLists(context.state, get.knownHashes.get());
    body->hashes = std::move(lists.hashes);
    for (Own<X509>& cert : lists.certificates) body->certificates->push_back(std::move(cert));
    body->crls = std::vector<Own<X509_CRL>>();
    for (Own<X509_CRL>& crl : lists.crls) body->crls->push_back(std::move(crl));
    return Reply(context.request, kGetCertResponse, std::move(body));
}

} // namespace cadoor
