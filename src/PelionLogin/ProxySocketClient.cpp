#include "ProxySocketClient.h"

#include <QByteArray>

namespace {
// A status line longer than this is not an HTTP answer.
constexpr size_t kMaxStatusLine = 8192;
} // namespace

void CProxySocketClient::SetProxy(const std::string& host, int port) {
    m_strProxyHost = host;
    m_nProxyPort = port;
}

std::string CProxySocketClient::Test(const std::string& target, int port, const std::string& user,
                                     const std::string& password) {
    std::string credentials;
    if (!user.empty() && !password.empty()) {
        const QByteArray pair = QByteArray::fromStdString(user + ":" + password);
        credentials = pair.toBase64().toStdString();
    }
    return Tunnel(target, port, credentials);
}

std::string CProxySocketClient::Tunnel(const std::string& target, int port, const std::string& credentials) {
    if (m_strProxyHost.empty()) {
        if (!Connect(target, port)) RaiseWithError("Could not connect to server " + target);
        return {};
    }
    if (!Connect(m_strProxyHost, m_nProxyPort)) RaiseWithError("Could not connect to Proxy server " + m_strProxyHost);

    const std::string where = target + ":" + std::to_string(port);
    std::string request = "CONNECT " + where + " HTTP/1.0\r\nhost: " + where + "\r\n";
    if (!credentials.empty()) request += "Proxy-Authorization: Basic " + credentials + "\r\n";
    request += "\r\n";
    Send(request);

    std::string line;
    char byte = 0;
    while (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) {
        if (line.size() > kMaxStatusLine || !ReadByte(byte)) RaiseWithError("Error reading socket data");
        line += byte;
    }
    line.resize(line.size() - 2);
    const size_t blank = line.find(' ');
    const std::string status = blank == std::string::npos ? line : line.substr(blank + 1);
    if (status.compare(0, 3, "200") == 0)
        return "Test Proxy Server - " + m_strProxyHost + ":" + std::to_string(m_nProxyPort) + " \n" +
               "Connected Success Host - " + where + " HTTP/1.0";
    throw CSocketException("Proxy Connection Denied", status.size() > 4 ? status.substr(4) : std::string{});
}
