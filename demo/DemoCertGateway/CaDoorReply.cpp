/*
 * Builds the replies of the demo CA and holds the checks its handlers share. Error wraps a code
 * and a text in a body, and Encoded puts a body into the message envelope and turns it into DER.
 * MakeCaLists collects the CA's certificates and CRL, leaving out what the requester's hashes show
 * it has. ActiveCert turns a serial into a certificate only while that is active, and Verifies
 * checks signatures. The CRL is cached in static variables, shared by all calls in the process.
 */
#include "CaDoorReply.h"

#include "GatewayState.h"

#include "Codec/Fill.h"

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <algorithm>

namespace cadoor {

namespace {

constexpr const char* kReplyType = "application/octet-stream";

// The digest of the TBS part, with the digest of its own signature algorithm unless one is given.
Str TbsDigest(const std::vector<unsigned char>& tbs, const EVP_MD* digest) {
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Without a digest, or when hashing fails, the result is null, which Listed counts as not
    // listed.
    if (!digest || EVP_Digest(tbs.data(), tbs.size(), value, &length, digest, nullptr) != 1) return nullptr;
    Str text = NewStr(Kind::Octet);
    ASN1_STRING_set(text.get(), value, static_cast<int>(length));
    return text;
}

// The DER of the signed part of a certificate or CRL.
template <class T> std::vector<unsigned char> TbsOf(T* item, int (*encode)(T*, unsigned char**)) {
    // The first call only measures. The second writes and moves the pointer it is given, hence the
    // separate cursor; a failed encoding gives an empty vector.
    const int length = encode(item, nullptr);
    std::vector<unsigned char> bytes(length > 0 ? static_cast<size_t>(length) : 0);
    unsigned char* cursor = bytes.data();
    if (length > 0) encode(item, &cursor);
    return bytes;
}

// Gives SHA-256 for sha256WithRSAEncryption, for example, and null for an identifier that is no
// known signature algorithm.
const EVP_MD* DigestOfSignature(int signatureNid) {
    int digestNid = NID_undef, keyNid = NID_undef;
    return OBJ_find_sigid_algs(signatureNid, &digestNid, &keyNid) ? EVP_get_digestbynid(digestNid) : nullptr;
}

bool Listed(const List<Str>& list, const Str& value) {
    return list && value && std::any_of(list->begin(), list->end(), [&](const Str& item) {
               return item && ASN1_STRING_cmp(item.get(), value.get()) == 0;
           });
}

// The CRL is made again only when the revocations change, so that a hash of it that a holder
// keeps stays good until then.
std::string CurrentCrl(CGatewayState& state) {
    static std::string revokedKey, crl;
    std::string key;
    const std::vector<CTestCa::Revoked> revoked = state.Records().RevokedList();
    // Serial 0A revoked at 100 adds "0A@100;", so a further revocation or another time changes the
    // key.
    for (const CTestCa::Revoked& entry : revoked) key += entry.serial + "@" + std::to_string(entry.at) + ";";
    // An empty CRL counts as not made yet and is tried again at the next call.
    if (crl.empty() || key != revokedKey) {
        crl = state.Ca().RevocationList(revoked);
        revokedKey = key;
    }
    return crl;
}

} // namespace

CHttpReply Encoded(const CaMessage& request, CaBody&& body) {
    CaMessage reply(Side::Authority);
    ASN1_INTEGER_set(reply.version.get(), 1);
    SetTimeFromText(reinterpret_cast<ASN1_TIME*>(reply.time.get()), nullptr);
    // A copy, since request and reply each free their own digest.
    if (request.bodyDigest) reply.bodyDigest.reset(ASN1_STRING_dup(request.bodyDigest.get()));
    reply.versionText = NewText(Kind::Printable, "Qorca V1.0");
    reply.body = std::make_unique<CaBody>(std::move(body));
    const std::vector<unsigned char> der = DerOf(reply);
    CHttpReply answer;
    // Only a failed encoding changes the HTTP status here; a CaError travels as an ordinary reply
    // with the refusal in its body.
    if (der.empty()) {
        answer.status = 500;
        return answer;
    }
    answer.body.assign(der.begin(), der.end());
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

// d2i_X509 moves the pointer it is given, hence the local cursor. Bytes that do not parse give
// null.
Own<X509> CertOf(const std::string& der) {
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    return Own<X509>(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
}

std::string Text(const ASN1_STRING* text) {
    return text ? std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                              static_cast<size_t>(ASN1_STRING_length(text)))
                : "";
}

std::string SubjectCn(const X509* cert) {
    char text[128] = {};
    return cert && X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, text, sizeof text) > 0
               ? text
               : "";
}

CaLists MakeCaLists(CGatewayState& state, const HashList* known) {
    CaLists lists;
    lists.hashes = Make<HashList>();
    const std::string crlDer = CurrentCrl(state);
    const auto* cursor = reinterpret_cast<const unsigned char*>(crlDer.data());
    Own<X509_CRL> crl(d2i_X509_CRL(nullptr, &cursor, static_cast<long>(crlDer.size())));
    Own<X509> caCerts[] = {CertOf(state.Ca().RootDer()), CertOf(state.Ca().IssuingDer())};
    // One algorithm for the whole list: that of the CA certificates' signatures.
    const EVP_MD* ownDigest = DigestOfSignature(X509_get_signature_nid(caCerts[0].get()));
    SetAlgorithm(lists.hashes->hashAlgorithm.get(), EVP_MD_get_type(ownDigest));
    // The requester's hashes may use another algorithm than this reply's, so each item is hashed a
    // second time with theirs for the comparison. If there is no list or its algorithm is unknown,
    // everything is sent.
    const EVP_MD* knownDigest = known ? EVP_get_digestbyobj(known->hashAlgorithm->algorithm) : nullptr;
    lists.hashes->certHashes = EmptyList<Str>();
    lists.hashes->crlHashes = EmptyList<Str>();
    for (Own<X509>& cert : caCerts) {
        const std::vector<unsigned char> tbs = TbsOf(cert.get(), i2d_re_X509_tbs);
        // The hash goes into the reply even when the certificate itself is left out, so the hash
        // list is complete each time.
        lists.hashes->certHashes->push_back(TbsDigest(tbs, ownDigest));
        if (!knownDigest || !Listed(known->certHashes, TbsDigest(tbs, knownDigest)))
            lists.certificates.push_back(std::move(cert));
    }
    if (crl) {
        const std::vector<unsigned char> tbs = TbsOf(crl.get(), i2d_re_X509_CRL_tbs);
        lists.hashes->crlHashes->push_back(TbsDigest(tbs, ownDigest));
        if (!knownDigest || !Listed(known->crlHashes, TbsDigest(tbs, knownDigest)))
            lists.crls.push_back(std::move(crl));
    }
    return lists;
}

bool Verifies(EVP_PKEY* key, const std::vector<unsigned char>& der, const X509_ALGOR* algorithm,
              const ASN1_STRING* signature) {
    // Missing parts count as a failed check, so callers can pass on optional fields of a request
    // untested.
    if (!key || der.empty() || !algorithm || !signature) return false;
    const EVP_MD* digest = DigestOfSignature(OBJ_obj2nid(algorithm->algorithm));
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // EVP_DigestVerify gives 1 for a good signature, 0 for a bad one and may give a negative
    // number on errors, so only 1 is accepted.
    const bool good = digest && context && EVP_DigestVerifyInit(context, nullptr, digest, nullptr, key) == 1 &&
                      EVP_DigestVerify(context, ASN1_STRING_get0_data(signature),
                                       static_cast<size_t>(ASN1_STRING_length(signature)), der.data(),
                                       der.size()) == 1;
    EVP_MD_CTX_free(context);
    return good;
}

Own<X509> ActiveCert(CGatewayState& state, const ASN1_INTEGER* serial) {
    const CCertRecord* record = serial ? state.Records().WithSerial(CertSerialText(serial)) : nullptr;
    // Judged by the state at this moment, not by the stored state alone. An unknown or missing
    // serial gives null as well, and the caller owns the certificate that is parsed from the
    // record.
    if (!record || CCertRecords::StateAt(*record, std::time(nullptr)) != CCertRecords::kActive) return nullptr;
    return CertOf(record->der);
}

} // namespace cadoor
