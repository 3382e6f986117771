#pragma once
// The envelope of every request and reply, and its body: a CHOICE of explicitly tagged bodies.

#include "Replies.h"

namespace ulmar::der {

// Which alternatives a body writes and reads: the toolkit writes requests and reads replies;
// the CA it talks to (the demo CA) the other way round.
enum class Side : uint8_t { Client, Authority };

struct CaBody {
    static constexpr bool kChoice = true;
    explicit CaBody(Side s = Side::Client) : side(s) {}

    // 128 + tag for tags below 128, the tag itself from 200 on; -1 for none.
    int type = -1;
    std::variant<std::monostate, std::unique_ptr<NewCertRequest>, std::unique_ptr<NewCertResponse>,
                 std::unique_ptr<ExtendCertRequest>, std::unique_ptr<ExtendCertResponse>,
                 std::unique_ptr<RevokeCertRequest>, std::unique_ptr<RevokeCertResponse>,
                 std::unique_ptr<GetCertRequest>, std::unique_ptr<GetCertResponse>,
                 std::unique_ptr<QueryCertRequest>, std::unique_ptr<QueryCertResponse>,
                 std::unique_ptr<RaRegRequest>, std::unique_ptr<RaRegResponse>, std::unique_ptr<CaError>>
        value;
    Side side;

    // The value when it is of that type.
    template <class T> T* As() const {
        auto* held = std::get_if<std::unique_ptr<T>>(&value);
        return held ? held->get() : nullptr;
    }
    template <class T> void Set(int code, std::unique_ptr<T> body) {
        type = code;
        value = std::move(body);
    }

    static int Encode(const CaBody& body, unsigned char** cursor);
    static bool Decode(CaBody& body, Reader& reader);
    // Any identifier: an unknown alternative is the decode's own failure.
    static bool Matches(const Header&) { return true; }
};

// The type codes.
enum CaBodyType : int {
    kNewCertRequest = 128,
    kNewCertResponse = 129,
    kExtendCertRequest = 130,
    kExtendCertResponse = 131,
    kRevokeCertRequest = 132,
    kRevokeCertResponse = 133,
    kNewCertRequest50 = 178,
    kNewCertResponse51 = 179,
    kGetCertRequest = 228,
    kGetCertResponse = 229,
    kQueryCertRequest = 234,
    kQueryCertResponse = 235,
    kRaRegRequest = 900,
    kRaRegResponse = 901,
    kCaError = 999,
};

struct CaMessage {
    explicit CaMessage(Side side = Side::Client) : body(std::make_unique<CaBody>(side)) {}
    Str version = NewStr(Kind::Integer);
    Str time = NewStr(Kind::GenTime);
    Str bodyDigest;  // SHA-1 of the DER of the body's value
    Str versionText;
    std::unique_ptr<CaBody> body;
    template <class V> void Fields(V& v) {
        v(version, Of(Kind::Integer));
        v(time, Of(Kind::GenTime));
        v(bodyDigest, Optional(Implicit(0, Of(Kind::Octet))));
        v(versionText, Optional(Implicit(1, Of(Kind::Printable))));
        v(body, Optional(Explicit(2)));
    }
};

} // namespace ulmar::der
