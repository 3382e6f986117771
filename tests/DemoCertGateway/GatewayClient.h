#pragma once
// The certificate manager's side of the gateway protocol, written for the tests with OpenSSL
// alone (none of the gateway's code): fields sealed with the gateway's public key or the session
// key, replies opened with the public key or the session key, and the reply's fields read out.

#include "ZelCommon/UtilLib.h"

#include <QByteArray>
#include <QTcpSocket>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <map>
#include <memory>
#include <string>

struct CHttpAnswer {
    int status = 0;
    std::string body;
};

// One request on its own connection; the answer once the gateway closes it.
inline CHttpAnswer HttpExchange(uint16_t port, const std::string& method, const std::string& path,
                                const std::string& body = {}) {
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", port);
    if (!socket.waitForConnected(5000)) return {};
    socket.write(QByteArray::fromStdString(method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                           "Content-Type: application/x-www-form-urlencoded\r\n" +
                                           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                           body));
    QByteArray reply;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        reply += socket.readAll();
    reply += socket.readAll();
    const qsizetype headEnd = reply.indexOf("\r\n\r\n");
    if (headEnd < 0) return {};
    return {reply.mid(9, 3).toInt(), reply.mid(headEnd + 4).toStdString()};
}

inline std::string FormBody(const std::map<std::string, std::string>& fields) {
    std::string body;
    for (const auto& [name, value] : fields)
        body += (body.empty() ? "" : "&") + name + "=" +
                QByteArray::fromStdString(value).toPercentEncoding().toStdString();
    return body;
}

// The text of the reply's first element of that name, converted from code page 950 to UTF-8;
// "(none)" when there is none.
inline std::string ReplyField(const std::string& xml, const std::string& name) {
    const size_t start = xml.find("<" + name + ">");
    if (start == std::string::npos) return "(none)";
    const size_t from = start + name.size() + 2;
    const size_t end = xml.find("</" + name + ">", from);
    return end == std::string::npos ? "(none)" : CUtilLib::ANSItoUTF8(xml.substr(from, end - from));
}

class CGatewayClient {
public:
    using Fields = std::map<std::string, std::string>;
    struct Answer {
        int status = 0;
        std::string xml; // the opened reply (code page 950); empty when it did not open
        std::string Field(const std::string& name) const { return ReplyField(xml, name); }
    };

    CGatewayClient(uint16_t port, const std::string& publicKeyPem) : m_port(port) {
        BIO* bio = BIO_new_mem_buf(publicKeyPem.data(), int(publicKeyPem.size()));
        m_key.reset(PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr));
        BIO_free(bio);
    }
    bool HasKey() const { return m_key != nullptr; }
    void SetPath(const std::string& business) { m_business = business; }

    Answer PostPublic(const std::string& endpoint, const Fields& fields, EVP_PKEY* sealKey = nullptr) const {
        Fields sealed;
        for (const auto& [name, value] : fields)
            if (!value.empty()) sealed[name] = Base64(RsaEncrypt(sealKey ? sealKey : m_key.get(), value));
        const CHttpAnswer http = HttpExchange(m_port, "POST", Path(endpoint), FormBody(sealed));
        return {http.status, http.status == 200 ? OpenPublic(http.body) : std::string()};
    }

    Answer PostSession(const std::string& aesKey, const std::string& endpoint, const Fields& fields) const {
        Fields sealed;
        for (const auto& [name, value] : fields)
            sealed[name] = value.empty() ? "" : Base64(Aes(true, aesKey, value, true));
        const CHttpAnswer http = HttpExchange(m_port, "POST", Path(endpoint), FormBody(sealed));
        return {http.status,
                http.status == 200 ? Aes(false, aesKey, Unbase64(http.body), true) : std::string()};
    }

    // The public-key reply opened block by block, as the certificate manager does: a block that
    // does not open adds nothing. The count of decoded bytes is given back.
    std::string OpenPublic(const std::string& body, size_t* decoded = nullptr) const {
        const std::string bytes = Unbase64(body);
        if (decoded) *decoded = bytes.size();
        std::string text;
        for (size_t at = 0; at < bytes.size(); at += 256) {
            const std::string block = bytes.substr(at, 256);
            std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
                EVP_PKEY_CTX_new(m_key.get(), nullptr), EVP_PKEY_CTX_free);
            unsigned char out[256];
            size_t size = sizeof out;
            if (EVP_PKEY_verify_recover_init(ctx.get()) == 1 &&
                EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) == 1 &&
                EVP_PKEY_verify_recover(ctx.get(), out, &size,
                                        reinterpret_cast<const unsigned char*>(block.data()),
                                        block.size()) == 1)
                text.append(reinterpret_cast<char*>(out), size);
        }
        return text;
    }

    static std::string Aes(bool encrypt, const std::string& aesKey, const std::string& in, bool padding) {
        if (aesKey.size() < 16) return {};
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
        std::string out(in.size() + 32, '\0');
        int n = 0, last = 0;
        auto* buffer = reinterpret_cast<unsigned char*>(out.data());
        if (EVP_CipherInit_ex(
                ctx.get(), EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(aesKey.data()),
                reinterpret_cast<const unsigned char*>("7351840629517384"), encrypt ? 1 : 0) != 1)
            return {};
        EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0);
        if (EVP_CipherUpdate(ctx.get(), buffer, &n, reinterpret_cast<const unsigned char*>(in.data()),
                             int(in.size())) != 1 ||
            EVP_CipherFinal_ex(ctx.get(), buffer + n, &last) != 1)
            return {};
        out.resize(size_t(n + last));
        return out;
    }
    static std::string Base64(const std::string& bytes) {
        return QByteArray::fromStdString(bytes).toBase64().toStdString();
    }
    static std::string Unbase64(const std::string& text) {
        return QByteArray::fromBase64(QByteArray::fromStdString(text)).toStdString();
    }
    static std::string RsaEncrypt(EVP_PKEY* key, const std::string& value) {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key, nullptr),
                                                                        EVP_PKEY_CTX_free);
        unsigned char out[512];
        size_t size = sizeof out;
        if (EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
            EVP_PKEY_encrypt(ctx.get(), out, &size, reinterpret_cast<const unsigned char*>(value.data()),
                             value.size()) != 1)
            return {};
        return std::string(reinterpret_cast<char*>(out), size);
    }

private:
    std::string Path(const std::string& endpoint) const {
        return "/Halgate_" + m_business + "/api/" + endpoint;
    }

    uint16_t m_port;
    std::string m_business = "STK";
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key{nullptr, EVP_PKEY_free};
};
