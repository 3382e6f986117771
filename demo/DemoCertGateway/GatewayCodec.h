#pragma once
// The certificate gateway's side of the protected exchanges. A request is a URL-encoded form;
// in public-key mode each field is the base64 of one RSA PKCS#1 v1.5 block under the gateway's
// public key, and the reply is the XML cut into pieces of at most 245 bytes, each a 256-byte
// type-1 block made with the private key, joined and base64-encoded. In session mode fields and
// reply are AES-128-CBC under the first 16 bytes of the session's aeskey text, with the fixed
// initialisation vector and PKCS#7 padding, base64-encoded.

#include <openssl/evp.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace GatewayCodec {

inline constexpr std::string_view kIv = "7351840629517384";
inline constexpr size_t kPieceSize = 245;

// The fields of a form body ("+" and %XX decoded); a name given twice keeps its last value.
std::map<std::string, std::string> ParseForm(std::string_view body);

// One public-key field; false on any failure (malformed base64, a block that does not open).
bool PublicKeyOpen(EVP_PKEY* privateKey, const std::string& base64, std::string& plain);
// The reply's blocks, joined (base64 is the caller's last step).
std::string PublicKeySeal(EVP_PKEY* privateKey, std::string_view reply);

// One session field; false unless it is base64 of whole blocks with valid padding.
bool SessionOpen(const std::string& aesKey, const std::string& base64, std::string& plain);
// The reply's cipher text (not base64 yet). With badPadding the last block's padding is invalid
// (a fault of the scenario): the reply is padded with blanks and ends in a block of zeros.
std::string SessionSeal(const std::string& aesKey, std::string_view reply, bool badPadding = false);

std::string Base64(std::string_view bytes);

// The reply document in code page 950: the declaration, <response>, the fields in order.
class CReply {
public:
    CReply(const std::string& rtnCode, const std::string& rtnMsg);
    // A text field (UTF-8, escaped and converted to code page 950); replaces one of the same name.
    CReply& Set(const std::string& name, const std::string& value);
    // A field made of child elements, in order.
    CReply& SetGroup(const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& children);
    const std::string& RtnCode() const { return m_rtnCode; }
    std::string Xml() const;

private:
    std::string m_rtnCode;
    std::vector<std::pair<std::string, std::string>> m_fields; // name, element in code page 950
};

} // namespace GatewayCodec
