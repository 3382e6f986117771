#pragma once
// The pieces every answer of the CA request door is made of: the reply envelope echoing the
// request's body digest, the error reply, the CA's certificates and CRL with their hash list
// (leaving out what the request says it holds), and the signature checks.

#include "GatewayHttp.h"

#include "Codec/CaMessage.h"
#include "trs/CertSerial.h"

#include <string>
#include <string_view>
#include <vector>

class CGatewayState;
class CGatewayScenario;

namespace cadoor {

using namespace ulmar::der;

// Everything an answer needs; the request is the decoded message.
struct Context {
    CGatewayState& state;
    const CGatewayScenario& scenario;
    const CaMessage& request;
};

CHttpReply Encoded(const CaMessage& request, CaBody&& body);
template <class T> CHttpReply Reply(const CaMessage& request, int code, std::unique_ptr<T> body) {
    CaBody holder(Side::Authority);
    holder.Set(code, std::move(body));
    return Encoded(request, std::move(holder));
}
CHttpReply Error(const CaMessage& request, long code, std::string_view text);

template <class R> std::vector<unsigned char> DerOf(const R& record) {
    const int length = Encode(&record, nullptr);
    std::vector<unsigned char> bytes(length > 0 ? static_cast<size_t>(length) : 0);
    unsigned char* cursor = bytes.data();
    if (length > 0) Encode(&record, &cursor);
    return bytes;
}
Own<X509> CertOf(const std::string& der);
std::string Text(const ASN1_STRING* text);
std::string SubjectCn(const X509* cert);

// The CA certificates (root, then issuing CA) and the issuing CA's current CRL, with the hash
// list of all of them; what `known` lists is left out of the certificates and CRLs.
struct CaLists {
    std::vector<Own<X509>> certificates;
    std::vector<Own<X509_CRL>> crls;
    std::unique_ptr<HashList> hashes;
};
CaLists MakeCaLists(CGatewayState& state, const HashList* known);

// The signature (a BIT STRING) over the DER under the algorithm, checked with the key.
bool Verifies(EVP_PKEY* key, const std::vector<unsigned char>& der, const X509_ALGOR* algorithm,
              const ASN1_STRING* signature);
template <class Info> bool SignedBy(EVP_PKEY* key, const SignedInfo<Info>& signedInfo) {
    return signedInfo.info && Verifies(key, DerOf(*signedInfo.info), signedInfo.signatureAlgorithm.get(),
                                       signedInfo.signature.get());
}

// The certificate of an active (issued, not revoked or replaced) record with that serial.
Own<X509> ActiveCert(CGatewayState& state, const ASN1_INTEGER* serial);

} // namespace cadoor

namespace cadoor {

// A query reply without hits.
std::unique_ptr<QueryCertResponse> NoHits();

// The answers, one per request kind (CaQueries.cpp, CaCertification.cpp, CaRegistration.cpp).
CHttpReply AnswerQuery(const Context& context, const QueryCertRequest& query);
CHttpReply AnswerGet(const Context& context, const GetCertRequest& get);
CHttpReply AnswerNew(const Context& context, const NewCertRequest& asked);
CHttpReply AnswerExtend(const Context& context, const ExtendCertRequest& asked);
CHttpReply AnswerRevoke(const Context& context, const RevokeCertRequest& asked);
CHttpReply AnswerRegistration(const Context& context, const RaRegRequest& asked);

// One line of the door's log (ids, serials and numbers only: never a key or a PIN).
void Note(const Context& context, const std::string& line);

} // namespace cadoor
