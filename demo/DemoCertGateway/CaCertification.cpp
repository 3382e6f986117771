// New, extend and revoke: every signature and MAC is checked before anything is issued or
// revoked.
#include "CaDoorReply.h"
#include "CaHolders.h"
#include "CaOtherName.h"
#include "GatewayState.h"
#include "Scenario.h"

#include "Codec/Fill.h"
#include "files/PinKey.h"

#include <openssl/crypto.h>
#include <openssl/x509v3.h>

namespace cadoor {

namespace {

// Certificate types from 0 up to, but not including, this number have a bit in the kind mask that
// AnswerNew builds.
constexpr int kNoKind = 16;

// Gives an empty string when the subject lacks the entry or the entry is empty, since the OpenSSL
// call then returns -1 or 0.
std::string NameEntry(const X509* cert, int nid) {
    char text[128] = {};
    return X509_NAME_get_text_by_NID(X509_get_subject_name(cert), nid, text, sizeof text) > 0 ? text : "";
}

std::string BmpText(const Str& bmp) {
    char text[132] = {};
    BmpToLocal(bmp.get(), text, sizeof text);
    return text;
}

// The pointer leads into the state's own profiles. Null is an ordinary result: Issue then records
// the common name as login id, and AnswerNew passes on an empty person id.
const CGatewayProfile* ProfileOf(const Context& context, const std::string& cn) {
    for (const CGatewayProfile& profile : context.state.Profiles().All())
        if (profile.cn == cn) return &profile;
    return nullptr;
}

// The other name of a certificate (the value of its first subject alternative name).
std::string OtherNameOf(const X509* cert) {
    // The decoded names belong to this function. "first" points into them, so its bytes are copied
    // to "der" before they are freed; a certificate without the extension gives null, which the
    // free call accepts.
    auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    std::string der;
    const GENERAL_NAME* first = names && sk_GENERAL_NAME_num(names) > 0 ? sk_GENERAL_NAME_value(names, 0) : nullptr;
    // Only an otherName that holds a SEQUENCE counts, anything else gives an empty string. OpenSSL
    // keeps such a value as its whole encoding, tag and length included, so AnswerExtend can hand
    // it on as DER unchanged.
    if (first && first->type == GEN_OTHERNAME && first->d.otherName->value &&
        first->d.otherName->value->type == V_ASN1_SEQUENCE)
        der = Text(first->d.otherName->value->value.sequence);
    GENERAL_NAMES_free(names);
    return der;
}

// What Issue needs to know of the certificate's owner. The key is borrowed from the request or
// from the current certificate, which must outlive this struct. The defaults describe a first
// signature certificate; "replaces" is the record id of the predecessor, 0 for none.
struct Holder {
    EVP_PKEY* key = nullptr;
    std::string cn, ou, otherName;
    const char* keyUsage = "digitalSignature";
    int replaces = 0;
};

// Issues under the scenario's switches and records the certificate as active.
bool Issue(const Context& context, const Holder& holder, CTestCa::Issued& issued) {
    CTestCa::Holder asked;
    asked.publicKey = holder.key;
    asked.cn = holder.cn;
    asked.ou = holder.ou;
    asked.days = context.scenario.CertDays();
    asked.keyUsage = holder.keyUsage;
    asked.otherNameDer = holder.otherName;
    // Only two values of the switch matter here; those that change the reply itself are handled in
    // AnswerCaRequest before a handler runs.
    const std::string fault = context.scenario.Fault("uqca");
    // Counted in seconds: 24 * 60 * 60 = 86400, one day.
    if (fault == "notyetvalid") asked.startsIn = 86400;
    asked.foreignIssuer = fault == "otherca";
    // Nothing is recorded unless the CA has issued, so a failure here leaves the predecessor's
    // state as it was.
    if (!context.state.Ca().IssueHolder(asked, issued)) return false;
    CCertRecord record;
    const CGatewayProfile* profile = ProfileOf(context, holder.cn);
    record.loginId = profile ? profile->loginId : holder.cn;
    record.serial = issued.serial;
    record.notBefore = issued.notBefore;
    record.notAfter = issued.notAfter;
    record.state = CCertRecords::kActive;
    record.der = issued.der;
    record.replaces = holder.replaces;
    // The predecessor is marked before Add, so that its pointer is not used after the records have
    // grown. Both changes then go out with the one Save below.
    if (CCertRecord* old = context.state.Records().ById(holder.replaces)) old->state = CCertRecords::kReplaced;
    context.state.Records().Add(record);
    return context.state.Records().Save();
}

// The issued certificates, then the CA's lists, into a reply of the issuing kinds.
template <class Response> void Fill(Response& body, CaLists lists, std::vector<CTestCa::Issued> issued) {
    body.hashes = std::move(lists.hashes);
    // The list must be set before push_back can use it. The CRL list below is set the same way and
    // stays present but empty when the requester already holds the CRL.
    body.certificates = std::vector<Own<X509>>();
    for (const CTestCa::Issued& one : issued) body.certificates->push_back(CertOf(one.der));
    for (Own<X509>& cert : lists.certificates) body.certificates->push_back(std::move(cert));
    body.crls = std::vector<Own<X509_CRL>>();
    for (Own<X509_CRL>& crl : lists.crls) body.crls->push_back(std::move(crl));
}

// Reads the serial back from the issued certificate and gives the caller a copy of its own, as the
// parsed certificate is freed on return. DER that does not parse gives null.
Str SerialOf(const std::string& der) {
    Own<X509> cert = CertOf(der);
    return Str(cert ? ASN1_INTEGER_dup(X509_get0_serialNumber(cert.get())) : nullptr);
}

// Recomputes the MAC over the signed request under the key stored for this common name and
// compares it with the one sent. A holder whose key cannot be read fails the check.
bool MacChecks(const Context& context, const NewCertRequest& asked, const std::string& cn) {
    std::string authKey;
    if (!CCaHolders::ReadAuthKey(context.state.GatewayFolder(), cn, authKey)) return false;
    static const unsigned char zeroIv[8] = {};
    unsigned char mac[8];
    // The order matters: type and length are tested before the comparison, which reads 8 bytes
    // from the sent value whatever its length. CRYPTO_memcmp takes the same time wherever the
    // bytes differ.
    const bool good = asked.protection && ASN1_STRING_type(asked.protection.get()) == V_ASN1_OCTET_STRING &&
                      ASN1_STRING_length(asked.protection.get()) == 8 &&
                      ulmar::MacOverDer(*asked.signedInfo, reinterpret_cast<const unsigned char*>(authKey.data()),
                                        zeroIv, mac) &&
                      CRYPTO_memcmp(mac, ASN1_STRING_get0_data(asked.protection.get()), 8) == 0;
    // The result is held in "good" rather than returned at once, so that the key is wiped from
    // memory on success and on failure alike.
    OPENSSL_cleanse(authKey.data(), authKey.size());
    return good;
}

// The second signature: an active certificate of the same holder signed the signed request.
bool SecondSignatureChecks(const Context& context, const NewCertRequest& asked, const std::string& cn) {
    Own<X509> authorising = ActiveCert(context.state, asked.authCertSerial.get());
    // A good signature is not enough: without the comparison of names, any holder's active
    // certificate could authorise a request for somebody else.
    return authorising && SubjectCn(authorising.get()) == cn && asked.protection &&
           Verifies(X509_get0_pubkey(authorising.get()), DerOf(*asked.signedInfo), asked.protectionAlgorithm.get(),
                    asked.protection.get());
}

} // namespace

// Checks the subject (error 3), the new key's signature (4) and the holder's authorisation (6) in
// this order, then issues one or two certificates (9 on failure) and answers with them and the
// CA's lists.
CHttpReply AnswerNew(const Context& context, const NewCertRequest& asked) {
    const CaMessage& request = context.request;
    const SignedNewCertRequestInfo& signedInfo = *asked.signedInfo;
    const SubjectInfo& subject = *signedInfo.info->subject;
    const std::string cn = Text(subject.name->commonName.get());
    const std::string unit = Text(subject.name->organizationalUnitName.get());
    if (!subject.publicKeys || !subject.publicKeys->signatureKey || unit.empty())
        return Error(request, 3, "the subject has no public key or no unit");
    EVP_PKEY* key = X509_PUBKEY_get0(subject.publicKeys->signatureKey.get());
    // This shows that the requester has the private key of the new certificate. It does not show
    // who the requester is, which is what the MAC or the second signature is for.
    if (!SignedBy(key, signedInfo)) return Error(request, 4, "the new key's signature does not verify");
    // The protection algorithm selects the check: triple DES in CBC mode means a MAC, every other
    // algorithm a second signature. One that OpenSSL does not know as a signature algorithm yields
    // no digest in Verifies and ends as error 6.
    const bool secondSignature = OBJ_obj2nid(asked.protectionAlgorithm->algorithm) != NID_des_ede3_cbc;
    if (secondSignature ? !SecondSignatureChecks(context, asked, cn) : !MacChecks(context, asked, cn))
        return Error(request, 6, secondSignature ? "the second signature does not check out"
                                                 : "the request's MAC does not check out");
    const long certType = ASN1_ENUMERATED_get(subject.certType.get());
    const CGatewayProfile* profile = ProfileOf(context, cn);
    // The type becomes one bit of the mask: type 3 gives 1 << 3 = 8. Negative types and those from
    // 16 up give 0, which also keeps the shift within the width of the integer.
    Holder holder{key, cn, unit,
                  OtherNameDer(BmpText(subject.nameBmp->organizationName), BmpText(subject.nameBmp->organizationalUnitName),
                               BmpText(subject.nameBmp->commonName),
                               certType >= 0 && certType < kNoKind ? 1u << certType : 0u,
                               profile ? profile->personId : "")};
    std::vector<CTestCa::Issued> issued(1);
    if (!Issue(context, holder, issued[0])) return Error(request, 9, "the certificate could not be issued");
    // The encryption key is optional. Its certificate reuses the holder with only key and usage
    // changed, so both certificates carry the same names, and it follows the signature certificate
    // in the reply.
    if (subject.publicKeys->encryptionKey) {
        holder.key = X509_PUBKEY_get0(subject.publicKeys->encryptionKey.get());
        holder.keyUsage = "keyEncipherment";
        // The key is tested first because X509_PUBKEY_get0 gives null for a key it cannot decode;
        // the list then does not grow.
        if (!holder.key || !Issue(context, holder, issued.emplace_back()))
            return Error(request, 9, "the encryption certificate could not be issued");
    }
    // Logged before Fill, which takes the issued certificates away by move.
    Note(context, "new " + cn + " serial=" + issued[0].serial + (secondSignature ? " second-signature" : " mac"));
    auto body = Make<NewCertResponse>();
    body->info = Make<NewCertResponseInfo>();
    body->info->tag = NewText(Kind::Printable, "UqCaNeWr");
    body->info->version = NewInteger(1);
    body->info->requester = Make<DirName>();
    body->info->subject = Make<SubjectInfo>();
    body->info->subject->certType.reset(ASN1_STRING_dup(subject.certType.get()));
    body->info->subject->name->commonName = NewText(Kind::Printable, cn.c_str());
    Fill(*body, MakeCaLists(context.state, asked.knownHashes.get()), std::move(issued));
    return Reply(request, kNewCertResponse, std::move(body));
}

// Renews an active certificate for the same key. The request must be signed by that key; names,
// unit and other name come from the current certificate and not from the request, so extending
// cannot change them.
CHttpReply AnswerExtend(const Context& context, const ExtendCertRequest& asked) {
    const CaMessage& request = context.request;
    const ExtendCertRequestInfo& info = *asked.signedInfo->info;
    Own<X509> current = info.subject->serials ? ActiveCert(context.state, info.subject->serials->signatureCertSerial.get())
                                              : nullptr;
    // Covers a request without serials as well as a serial that is unknown or no longer active.
    if (!current) return Error(request, 5, "no such active certificate");
    if (!SignedBy(X509_get0_pubkey(current.get()), *asked.signedInfo))
        return Error(request, 4, "the current key's signature does not verify");
    const std::string cn = SubjectCn(current.get());
    // The second signature may be left out, but one that is sent has to hold: it must come from an
    // active certificate with the same common name, or the whole request is refused.
    if (asked.secondSignature) {
        Own<X509> second = ActiveCert(context.state, asked.secondSignature->serialNumber.get());
        if (!second || SubjectCn(second.get()) != cn ||
            !Verifies(X509_get0_pubkey(second.get()), DerOf(*asked.signedInfo),
                      asked.secondSignature->signatureAlgorithm.get(), asked.secondSignature->signature.get()))
            return Error(request, 6, "the second signature does not check out");
    }
    const CCertRecord* old = context.state.Records().WithSerial(CertSerialText(X509_get0_serialNumber(current.get())));
    // The key belongs to "current", which therefore has to live until Issue is done.
    Holder holder{X509_get0_pubkey(current.get()), cn, NameEntry(current.get(), NID_organizationalUnitName),
                  OtherNameOf(current.get())};
    // Through this id Issue marks the current certificate's record as replaced when it adds the
    // new one.
    holder.replaces = old ? old->certId : 0;
    std::vector<CTestCa::Issued> issued(1);
    if (!Issue(context, holder, issued[0])) return Error(request, 9, "the certificate could not be issued");
    Note(context, "extend " + cn + " serial=" + issued[0].serial);
    auto body = Make<ExtendCertResponse>();
    body->info = Make<ExtendCertResponseInfo>();
    body->info->subject->certType.reset(ASN1_STRING_dup(info.subject->certType.get()));
    body->info->subject->name->commonName = NewText(Kind::Printable, cn.c_str());
    // Read while "issued" is still filled; Fill below empties it.
    body->info->subject->serials->signatureCertSerial = SerialOf(issued[0].der);
    body->info->tag = NewText(Kind::Printable, "UqCaExTr");
    Fill(*body, MakeCaLists(context.state, asked.knownHashes.get()), std::move(issued));
    return Reply(request, kExtendCertResponse, std::move(body));
}

// Finds the active target, checks that its holder signed the request, then records the revocation
// and publishes it before answering.
CHttpReply AnswerRevoke(const Context& context, const RevokeCertRequest& asked) {
    const CaMessage& request = context.request;
    const RevokeCertRequestInfo& info = *asked.signedInfo->info;
    Own<X509> target = ActiveCert(context.state, info.targetSerial.get());
    if (!target) return Error(request, 5, "no such active certificate");
    // Signed by the holder's current key: the listed signature certificate's, else the target's.
    Own<X509> signer = info.subject->serials ? ActiveCert(context.state, info.subject->serials->signatureCertSerial.get())
                                             : Own<X509>();
    // When serials are listed, only the listed certificate counts. If it is not active the signer
    // is null and the request is refused, with no falling back to the target's key.
    X509* signing = info.subject->serials ? signer.get() : target.get();
    // The names must agree, so that a holder can revoke only certificates under their own common
    // name.
    if (!signing || SubjectCn(signing) != SubjectCn(target.get()) ||
        !SignedBy(X509_get0_pubkey(signing), *asked.signedInfo))
        return Error(request, 4, "the current key's signature does not verify");
    const std::string serial = CertSerialText(info.targetSerial.get());
    // ActiveCert found the target through the same lookup, so there is a record for this serial.
    CCertRecord* record = context.state.Records().WithSerial(serial);
    // Changed before MakeCaLists runs below, whose CRL is made from the records' list of
    // revocations.
    record->state = CCertRecords::kRevoked;
    record->revokedAt = std::time(nullptr);
    // Saved before publishing: if the save fails, nothing is published.
    if (!context.state.Records().Save()) return Error(request, 9, "the revocation could not be recorded");
    if (!context.state.PublishRevocations())
        return Error(request, 9, "the revocation list could not be written");
    Note(context, "revoke serial=" + serial + " certType=" + std::to_string(ASN1_ENUMERATED_get(info.subject->certType.get())));
    auto body = Make<RevokeCertResponse>();
    body->info = Make<RevokeCertResponseInfo>();
    body->info->tag = NewText(Kind::Printable, "UqCaReVr");
    body->info->version = NewInteger(1);
    body->info->requester = Make<DirName>();
    body->info->subject->certType.reset(ASN1_STRING_dup(info.subject->certType.get()));
    CaLists lists = MakeCaLists(context.state, asked.knownHashes.get());
    body->certificates = std::vector<Own<X509>>();
    for (Own<X509>& cert : lists.certificates) body->certificates->push_back(std::move(cert));
    body->crls = std::vector<Own<X509_CRL>>();
    for (Own<X509_CRL>& crl : lists.crls) body->crls->push_back(std::move(crl));
    return Reply(request, kRevokeCertResponse, std::move(body));
}

} // namespace cadoor
