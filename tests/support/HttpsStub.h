#pragma once
// A loopback HTTPS server for tests: answers every GET with a set body after a set delay and
// counts the requests; its certificate and key given as PEM. Also PEM texts of certificates and
// keys made with TestPfx.h.

#include "TestPfx.h"

#include <openssl/pem.h>

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <string>
#include <vector>

inline std::string Pem(X509* cert) {
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(out, cert);
    char* data = nullptr;
    const long length = BIO_get_mem_data(out, &data);
    std::string text(data, size_t(length));
    BIO_free(out);
    return text;
}

inline std::string Pem(EVP_PKEY* key) {
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long length = BIO_get_mem_data(out, &data);
    std::string text(data, size_t(length));
    BIO_free(out);
    return text;
}

// A certificate for 127.0.0.1 (an IP name) issued by the root, and its key, as PEM.
struct LoopbackIdentity {
    std::string certPem, keyPem;
};
inline LoopbackIdentity IssueLoopback(const testpfx::Authority& root) {
    testpfx::Key key = testpfx::NewKey(testpfx::KeyType::Rsa);
    testpfx::CertSpec spec;
    spec.commonName = "127.0.0.1";
    spec.keyUsage = "digitalSignature,keyEncipherment";
    testpfx::Cert cert = root.Issue(key.get(), spec);
    testpfx::AddExtension(cert.get(), root.cert.get(), NID_subject_alt_name, "IP:127.0.0.1");
    X509_sign(cert.get(), root.key.get(), EVP_sha256());
    return {Pem(cert.get()), Pem(key.get())};
}

// Answers every GET with the body, after the delay; counts the requests.
class CStubServer {
public:
    CStubServer(const std::string& certPem, const std::string& keyPem) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(QByteArray::fromStdString(certPem)));
        conf.setPrivateKey(QSslKey(QByteArray::fromStdString(keyPem), QSsl::Rsa));
        m_server.setSslConfiguration(conf);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] {
            while (auto* socket = static_cast<QSslSocket*>(m_server.nextPendingConnection())) {
                QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n")) return;
                    ++requests;
                    paths.push_back(m_request.mid(4, m_request.indexOf(' ', 4) - 4).toStdString());
                    m_request.clear();
                    QTimer::singleShot(delayMs, socket, [this, socket] {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(qsizetype(body.size())) +
                                      "\r\nConnection: close\r\n\r\n" + QByteArray::fromStdString(body));
                        socket->disconnectFromHost();
                    });
                });
                QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 Port() const { return m_server.serverPort(); }

    std::string body;
    int delayMs = 0;
    int requests = 0;
    std::vector<std::string> paths;

private:
    QSslServer m_server;
    QByteArray m_request;
};
