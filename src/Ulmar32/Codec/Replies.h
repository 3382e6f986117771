/*
 * Describes the replies as structs whose Fields methods hand the members to a visitor in encoding
 * order. Apart from two prebuilt subject members and the layouts inherited from the requests, the
 * members start null and get their values from decoding. An optional element that did not arrive
 * has no value, so callers must test for null before using it. Changing a tag or the order of the
 * v calls changes which replies can be read.
 */
#pragma once
// The reply bodies of the CA and RA operations and the error reply.

#include "Requests.h"

namespace ulmar::der {

using Certificates = List<Own<X509>>;
using Crls = List<Own<X509_CRL>>;

struct QueryHit {
    std::unique_ptr<SubjectNames> subject = Make<SubjectNames>();
    // Optional without a context tag, which works because it is the last field: after subject
    // there is either a PrintableString or nothing.
    Str idText;
    template <class V> void Fields(V& v) {
        v(subject, Field{});
        v(idText, Optional(Of(Kind::Printable)));
    }
};

struct QueryCertResponse {
    Str tag;
    Str version;
    std::unique_ptr<DirName> responder;
    Str status;
    // A separate number in the reply; nothing here compares it with the length of hits.
    Str count;
    List<std::unique_ptr<QueryHit>> hits;
    template <class V> void Fields(V& v) {
        v(tag, Of(Kind::Printable));
        v(version, Of(Kind::Integer));
        v(responder, Field{});
        v(status, Of(Kind::Enumerated));
        v(count, Of(Kind::Integer));
        v(hits, Field{});
    }
};

// The layout of GetCertRequestInfo, read with its own decoder.
struct GetCertResponseInfo : GetCertRequestInfo {};

struct GetCertResponse {
    std::unique_ptr<GetCertResponseInfo> info;
    std::unique_ptr<HashList> hashes;
    Certificates certificates;
    Crls crls;
    template <class V> void Fields(V& v) {
        v(info, Field{});
        // The tags [0] and [1] replace the lists' own tags, while crls keeps its own. That way a
        // reader can tell which of the three optional parts is present. GetCertRequest tags its
        // hashes explicitly instead, so the two forms are not interchangeable.
        v(hashes, Optional(Implicit(0)));
        v(certificates, Optional(Implicit(1)));
        v(crls, Optional(Field{}));
    }
};

// Matches the first four fields of NewCertRequestInfo, without the optional texts and without a
// preset tag or version.
struct NewCertResponseInfo {
    Str tag;
    Str version;
    std::unique_ptr<DirName> requester;
    std::unique_ptr<SubjectInfo> subject;
    template <class V> void Fields(V& v) {
        v(tag, Of(Kind::Printable));
        v(version, Of(Kind::Integer));
        v(requester, Field{});
        v(subject, Field{});
    }
};

// The reply to a new-certificate or a renewal request: the issued certificates with the CA's
// hash list, and CRLs when the CA sends some.
template <class Info> struct IssueResponse {
    std::unique_ptr<Info> info;
    std::unique_ptr<HashList> hashes;
    Certificates certificates;
    Crls crls;
    template <class V> void Fields(V& v) {
        v(info, Field{});
        v(hashes, Field{});
        v(certificates, Field{});
        // Certificates and crls are both untagged lists, told apart by position alone. This holds
        // only while certificates is required: if it could be missing, a lone CRL list would be
        // taken for it.
        v(crls, Optional(Field{}));
    }
};
using NewCertResponse = IssueResponse<NewCertResponseInfo>;

// The layout of ExtendCertRequestInfo (serials required), read with its own decoder.
struct ExtendCertResponseInfo : ExtendCertRequestInfo {};
using ExtendCertResponse = IssueResponse<ExtendCertResponseInfo>;

struct RevokeCertResponseInfo {
    Str tag;
    Str version;
    std::unique_ptr<DirName> requester;
    // Made with make_unique because the constructor takes an argument. It is the same false as in
    // RevokeCertRequestInfo, whereas the renewal records pass true.
    std::unique_ptr<SubjectSerials> subject = std::make_unique<SubjectSerials>(false);
    template <class V> void Fields(V& v) {
        v(tag, Of(Kind::Printable));
        v(version, Of(Kind::Integer));
        v(requester, Field{});
        v(subject, Field{});
    }
};

struct RevokeCertResponse {
    std::unique_ptr<RevokeCertResponseInfo> info;
    Certificates certificates;
    Crls crls;
    template <class V> void Fields(V& v) {
        v(info, Field{});
        // The tag is needed because an untagged, required list follows. Without it, a reply that
        // has only CRLs would have them read as certificates.
        v(certificates, Optional(Explicit(0)));
        v(crls, Field{});
    }
};

struct RaRegistrationResult {
    std::unique_ptr<RaRegistration> registration;
    // Results match registration->users by position. Nothing here makes the two lists equally
    // long, so compare their lengths before using one index for both.
    List<Str> results; // one per user
    template <class V> void Fields(V& v) {
        v(registration, Field{});
        v(results, Of(Kind::Enumerated));
    }
};

struct RaRegResponseInfo {
    Str tag;
    Str version;
    std::unique_ptr<RaRegistrationResult> result;
    std::unique_ptr<DirName> operatorName; // the field `operator`
    std::unique_ptr<IssuerSerial> operatorCert;
    Str value;
    Certificates certificates;
    Crls crls;
    template <class V> void Fields(V& v) {
        v(tag, Of(Kind::Printable));
        v(version, Of(Kind::Integer));
        v(result, Field{});
        v(operatorName, Field{});
        // The four optional parts have their own explicit tags, so any of them can be missing
        // without the next being mistaken for it. In RaRegRequestInfo the operator's certificate
        // id is required and untagged.
        v(operatorCert, Optional(Explicit(0)));
        v(value, Optional(Explicit(1, Of(Kind::Octet))));
        v(certificates, Optional(Explicit(2)));
        v(crls, Optional(Explicit(3)));
    }
};

// Laid out like SignedInfo, but with members that start null, as there is nothing to fill in
// before decoding.
struct RaRegResponse {
    std::unique_ptr<RaRegResponseInfo> info;
    Own<X509_ALGOR> signatureAlgorithm;
    Str signature;
    template <class V> void Fields(V& v) {
        v(info, Field{});
        v(signatureAlgorithm, Field{});
        v(signature, Of(Kind::Bit));
    }
};

struct CaError {
    Str code;
    // A BMPString; BmpToLocal turns it into local text and gives an empty text for a null string.
    Str message;
    template <class V> void Fields(V& v) {
        v(code, Of(Kind::Integer));
        v(message, Of(Kind::Bmp));
    }
};

} // namespace ulmar::der
