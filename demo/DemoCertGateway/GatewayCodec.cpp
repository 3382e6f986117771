#include "GatewayCodec.h"

#include "OpenSslHandles.h"
#include "ZelCommon/UtilLib.h"

#include <QByteArray>
#include <QList>

#include <openssl/rsa.h>

namespace GatewayCodec {
namespace {

using CCipherHandle = std::unique_ptr<EVP_CIPHER_CTX, COpenSslFree<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;

bool StrictBase64(const std::string& text, std::string& bytes) {
    const auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return false;
    bytes = result.decoded.toStdString();
    return true;
}

std::string Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Element(const std::string& name, const std::string& inner) {
    return "<" + name + ">" + inner + "</" + name + ">";
}

std::string TextElement(const std::string& name, const std::string& utf8) {
    return Element(name, Escape(CUtilLib::UTF8toANSI(utf8)));
}

bool AesCbc(bool encrypt, const std::string& aesKey, std::string_view in, bool padding, std::string& out) {
    if (aesKey.size() < 16) return false;
    CCipherHandle context(EVP_CIPHER_CTX_new());
    const auto* key = reinterpret_cast<const unsigned char*>(aesKey.data());
    const auto* iv = reinterpret_cast<const unsigned char*>(kIv.data());
    if (!context ||
        EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(context.get(), padding ? 1 : 0);
    out.assign(in.size() + 32, '\0');
    int written = 0, last = 0;
    auto* buffer = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(context.get(), buffer, &written, reinterpret_cast<const unsigned char*>(in.data()),
                         int(in.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), buffer + written, &last) != 1)
        return false;
    out.resize(size_t(written + last));
    return true;
}

} // namespace

std::map<std::string, std::string> ParseForm(std::string_view body) {
    std::map<std::string, std::string> fields;
    for (const QByteArray& pair : QByteArray(body.data(), qsizetype(body.size())).split('&')) {
        if (pair.isEmpty()) continue;
        const qsizetype equals = pair.indexOf('=');
        QByteArray name = equals < 0 ? pair : pair.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        name.replace('+', ' ');
        value.replace('+', ' ');
        fields[QByteArray::fromPercentEncoding(name).toStdString()] =
            QByteArray::fromPercentEncoding(value).toStdString();
    }
    return fields;
}

bool PublicKeyOpen(EVP_PKEY* privateKey, const std::string& base64, std::string& plain) {
    std::string block;
    if (!StrictBase64(base64, block) || block.empty()) return false;
    CKeyContextHandle context(EVP_PKEY_CTX_new(privateKey, nullptr));
    size_t size = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(block.data());
    if (!context || EVP_PKEY_decrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_decrypt(context.get(), nullptr, &size, in, block.size()) != 1)
        return false;
    plain.assign(size, '\0');
    if (EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &size, in,
                         block.size()) != 1)
        return false;
    plain.resize(size);
    return true;
}

std::string PublicKeySeal(EVP_PKEY* privateKey, std::string_view reply) {
    std::string sealed;
    for (size_t at = 0; at < reply.size(); at += kPieceSize) {
        const std::string_view piece = reply.substr(at, kPieceSize);
        // Signing without a digest is the raw type-1 operation ("private encrypt").
        CKeyContextHandle context(EVP_PKEY_CTX_new(privateKey, nullptr));
        size_t size = 0;
        const auto* in = reinterpret_cast<const unsigned char*>(piece.data());
        if (!context || EVP_PKEY_sign_init(context.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
            EVP_PKEY_sign(context.get(), nullptr, &size, in, piece.size()) != 1)
            return {};
        std::string block(size, '\0');
        if (EVP_PKEY_sign(context.get(), reinterpret_cast<unsigned char*>(block.data()), &size, in,
                          piece.size()) != 1)
            return {};
        block.resize(size);
        sealed += block;
    }
    return sealed;
}

bool SessionOpen(const std::string& aesKey, const std::string& base64, std::string& plain) {
    std::string cipher;
    if (!StrictBase64(base64, cipher) || cipher.empty() || cipher.size() % 16) return false;
    return AesCbc(false, aesKey, cipher, true, plain);
}

std::string SessionSeal(const std::string& aesKey, std::string_view reply, bool badPadding) {
    std::string cipher;
    if (!badPadding) return AesCbc(true, aesKey, reply, true, cipher) ? cipher : std::string();
    std::string padded(reply);
    padded.append((16 - padded.size() % 16) % 16, ' ');
    padded.append(16, '\0');
    return AesCbc(true, aesKey, padded, false, cipher) ? cipher : std::string();
}

std::string Base64(std::string_view bytes) {
    return QByteArray(bytes.data(), qsizetype(bytes.size())).toBase64().toStdString();
}

CReply::CReply(const std::string& rtnCode, const std::string& rtnMsg) {
    Set("rtnCode", rtnCode);
    Set("rtnMsg", rtnMsg);
}

CReply& CReply::Set(const std::string& name, const std::string& value) {
    if (name == "rtnCode") m_rtnCode = value;
    std::string element = TextElement(name, value);
    for (auto& field : m_fields)
        if (field.first == name) {
            field.second = std::move(element);
            return *this;
        }
    m_fields.emplace_back(name, std::move(element));
    return *this;
}

CReply& CReply::SetGroup(const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& children) {
    std::string inner;
    for (const auto& [child, value] : children)
        inner += TextElement(child, value);
    m_fields.emplace_back(name, Element(name, inner));
    return *this;
}

std::string CReply::Xml() const {
    std::string xml = "<?xml version=\"1.0\" encoding=\"Big5\"?><response>";
    for (const auto& field : m_fields)
        xml += field.second;
    return xml + "</response>";
}

} // namespace GatewayCodec
