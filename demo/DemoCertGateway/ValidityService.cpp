#include "ValidityService.h"

#include "DemoUsers.h"
#include "GatewayState.h"
#include "OpenSslHandles.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kAddress = "127.0.0.1";
constexpr int kServerDays = 30;

bool Owns(const CDemoUser& user, const std::string& personId) {
    if (user.secondId == personId) return true;
    for (const CDemoAccount& account : user.accounts)
        if (account.ownerId == personId) return true;
    return false;
}

std::string Day(std::time_t time) {
    return CTestCa::LocalTimeText(time).substr(0, 8);
}

} // namespace

CValidityService::CValidityService(CGatewayState& state) : m_state(state) {}

CValidityService::~CValidityService() = default;

uint16_t CValidityService::Listen(std::string& error) {
    CKeyHandle key(EVP_RSA_gen(2048));
    CTestCa::Issued issued;
    if (!key || !m_state.Ca().IssueServer(key.get(), kAddress, kServerDays, issued)) {
        error = "cannot issue the validity server's certificate";
        return 0;
    }
    std::string keyPem = OpenSslText::PrivateKeyPem(key.get());
    const QSslKey sslKey(QByteArray::fromStdString(keyPem), QSsl::Rsa, QSsl::Pem);
    OPENSSL_cleanse(keyPem.data(), keyPem.size());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain({QSslCertificate(QByteArray::fromStdString(issued.der), QSsl::Der),
                                  QSslCertificate(QByteArray::fromStdString(m_state.Ca().IssuingPem()))});
    tls.setPrivateKey(sslKey);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for certificates
    m_http = std::make_unique<CGatewayHttp>([this](const CHttpRequest& request) { return Route(request); }, tls);
    const uint16_t port = m_http->Listen();
    if (!port) error = "cannot listen on 127.0.0.1";
    return port;
}

CHttpReply CValidityService::Route(const CHttpRequest& request) {
    CHttpReply reply;
    const std::string prefix = "id=";
    if (request.method != "GET" || request.path != kObject || request.query.rfind(prefix, 0) != 0) {
        reply.status = 404;
        reply.body = "not found";
        return reply;
    }
    reply.body = Answer(request.query.substr(prefix.size()), std::time(nullptr));
    return reply;
}

std::string CValidityService::Answer(const std::string& personId, std::time_t now) {
    const CCertRecord* inForce = nullptr;
    const CCertRecord* ended = nullptr;
    for (const CDemoUser& user : CDemoUsers::All()) {
        if (personId.empty() || !Owns(user, personId)) continue;
        for (const char* state : {CCertRecords::kActive, CCertRecords::kIssued}) {
            const CCertRecord* record = m_state.Records().Newest(user.id, state, now);
            if (record && (!inForce || record->notAfter > inForce->notAfter)) inForce = record;
        }
        const CCertRecord* record = m_state.Records().Newest(user.id, CCertRecords::kExpired, now);
        if (record && (!ended || record->notAfter > ended->notAfter)) ended = record;
    }
    const CCertRecord* shown = inForce ? inForce : ended;
    if (!shown) return "castatus=20|";
    return std::string("castatus=") + (inForce ? "0" : "30") + "|validdate=" + Day(shown->notBefore) +
           "|expiredate=" + Day(shown->notAfter);
}

bool CValidityService::WriteSettings(const std::string& installRoot, uint16_t port) {
    std::error_code ignored;
    std::filesystem::create_directories(installRoot + "/Data", ignored);
    std::ofstream file(installRoot + "/Data/EDCAData.xml", std::ios::binary | std::ios::trunc);
    file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EDCA><ADDRESS>" << kAddress << "</ADDRESS><PORT>" << port
         << "</PORT><OBJECT>" << kObject << "</OBJECT><QUERY_FMT>" << kQueryFormat << "</QUERY_FMT></EDCA>\n";
    return bool(file.flush());
}
