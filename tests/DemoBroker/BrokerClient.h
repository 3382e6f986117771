#pragma once
// A scripted client of the demo broker: frames made by the communications process's own header
// writer and frame completion, sent over a blocking socket; replies read back with their
// segments joined, as the main-server connection joins them.

#include "IZelCrypto.h"
#include "Pelion/frames/ServerPacket.h"
#include "ServerPacketHeader.h"
#include "ZelCommon/system/ModuleLoader.h"
#include "ZelCommon/packet/PacketData.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct CBrokerReply {
    ServerPacketHeader header;
    std::string body;
    int segments = 0;
    std::vector<int> moreFlags;
    bool ok = false;
};

class CBrokerClient {
public:
    // from: the loopback address to connect from (127.0.0.1 when empty), to stand for another peer.
    explicit CBrokerClient(uint16_t port, bool fileServer = false, const QString& from = {})
        : m_fileServer(fileServer), m_port(port) {
        if (!from.isEmpty()) m_socket.bind(QHostAddress(from), 0);
        m_socket.connectToHost("127.0.0.1", port);
        m_connected = m_socket.waitForConnected(5000);
    }
    bool Connected() const { return m_connected; }
    QTcpSocket& Socket() { return m_socket; }

    // The wire bytes of a request frame.
    std::string Frame(uint32_t tr, const std::string& body, bool encrypted = false,
                      uint32_t requester = 0x1234, uint32_t requestKey = 77) {
        CPacketData packet;
        CServerPacket::WriteHeader(packet, CServerPacket::TrText(tr), requester, encrypted, requestKey, 1,
                                   "DEMO01");
        packet.AddBinary(body.data(), int32_t(body.size()));
        std::vector<uint8_t> wire = CServerPacket::CompleteFrame(packet.GetData(), size_t(packet.GetLength()),
                                                                 0x7F000001, m_sequence, m_fileServer);
        return std::string(wire.begin(), wire.end());
    }
    void SendRaw(const std::string& bytes) {
        m_socket.write(bytes.data(), qint64(bytes.size()));
        m_socket.waitForBytesWritten(5000);
    }
    // A file-server request inside an HTTP POST, as the connection sends it in HTTP mode.
    void SendHttp(const std::string& frame) {
        SendRaw("POST HTTP://127.0.0.1:" + std::to_string(m_port) +
                "/cgi-bin/foobar.x HTTP/1.1\r\nConnection: keep-alive\r\nContent-Length: " +
                std::to_string(frame.size()) + "\r\n\r\n" + frame);
    }

    bool ReadExactly(std::string& out, size_t count) {
        out.clear();
        while (out.size() < count) {
            if (!m_socket.bytesAvailable() && !m_socket.waitForReadyRead(60000)) return false;
            out += m_socket.read(qint64(count - out.size())).toStdString();
        }
        return true;
    }
    // Skips one HTTP reply head; its text is kept in LastHead.
    bool SkipHttpHead() {
        m_lastHead.clear();
        std::string byte;
        while (m_lastHead.size() < 4 || m_lastHead.compare(m_lastHead.size() - 4, 4, "\r\n\r\n") != 0) {
            if (!ReadExactly(byte, 1)) return false;
            m_lastHead += byte;
        }
        return true;
    }
    const std::string& LastHead() const { return m_lastHead; }

    // One reply: frames until one without the more-segments flag; the first header is kept.
    CBrokerReply Read() {
        CBrokerReply reply;
        std::string prefix, rest;
        do {
            if (!ReadExactly(prefix, 4 + ServerPacketHeader::kSize)) return reply;
            uint32_t length = zel::wire::GetBE<uint32_t>(reinterpret_cast<const uint8_t*>(prefix.data()));
            ServerPacketHeader header;
            ServerPacketHeader::Read(reinterpret_cast<const uint8_t*>(prefix.data()) + 4,
                                     ServerPacketHeader::kSize, header);
            if (!ReadExactly(rest, length)) return reply;
            if (reply.segments++ == 0) reply.header = header;
            reply.moreFlags.push_back(header.moreSegments);
            reply.body += rest;
            if (!header.moreSegments) break;
        } while (true);
        reply.ok = true;
        return reply;
    }
    CBrokerReply Call(uint32_t tr, const std::string& body, bool encrypted = false) {
        SendRaw(Frame(tr, body, encrypted));
        return Read();
    }
    // True when the server closed the connection (no reply comes).
    bool ClosedByServer() {
        return m_socket.state() != QAbstractSocket::ConnectedState ||
               (!m_socket.waitForReadyRead(5000) && m_socket.state() != QAbstractSocket::ConnectedState);
    }

private:
    bool m_fileServer;
    uint16_t m_port;
    QTcpSocket m_socket;
    bool m_connected = false;
    CSendSequence m_sequence;
    std::string m_lastHead;
};

// The client side of the session key, through the crypto module as the communications process
// uses it (the installation's pinned server key applies).
class CClientCrypto {
public:
    bool Load(const std::string& binDir) {
        m_binDir = binDir;
        return m_crypto.Create("ZelCrypto", binDir);
    }
    IZelCrypto* operator->() { return m_crypto.Get(); }

    bool MakeKey() {
        uint8_t *key = nullptr, *companion = nullptr;
        int keyLength = 0, companionLength = 0;
        const std::string seed = "seed";
        if (!m_crypto->DeriveSessionKey(reinterpret_cast<const uint8_t*>(seed.data()), int(seed.size()), &key,
                                        &keyLength, &companion, &companionLength))
            return false;
        m_key.assign(reinterpret_cast<char*>(key), size_t(keyLength));
        m_crypto->FreeBuffer(key);
        m_crypto->FreeBuffer(companion);
        return true;
    }
    // The TR 11 body for a server key: "%03d" and the encrypted session key; empty when the
    // module refuses the key (not the pinned one).
    std::string KeyBlock(const std::string& serverKey) {
        uint8_t* out = nullptr;
        int length = 0;
        if (!m_crypto->EncryptKey(reinterpret_cast<const uint8_t*>(m_key.data()), int(m_key.size()),
                                  reinterpret_cast<const uint8_t*>(serverKey.data()), int(serverKey.size()),
                                  &out, &length))
            return {};
        char head[8];
        std::snprintf(head, sizeof(head), "%03d", length);
        std::string block = head + std::string(reinterpret_cast<char*>(out), size_t(length));
        m_crypto->FreeBuffer(out);
        return block;
    }
    const std::string& Key() const { return m_key; }
    // The wire bytes of a sealed request, as the main-server connection sends it: numbered by the
    // client first, then the body sealed bound to the header. Each connection seals with an object
    // of its own, as each login of the communications process has its own key: the server takes a
    // connection's bodies only one after the other in the count they were sealed with.
    std::string SealedFrame(CBrokerClient& client, uint32_t tr, const std::string& body,
                            uint32_t requester = 0x1234, uint32_t requestKey = 77) {
        std::unique_ptr<CModuleObject<IZelCrypto>>& sealer = m_sealers[&client];
        if (!sealer) {
            sealer = std::make_unique<CModuleObject<IZelCrypto>>();
            if (!sealer->Create("ZelCrypto", m_binDir)) return {};
        }
        const std::string wire = client.Frame(tr, body, true, requester, requestKey);
        std::vector<uint8_t> bytes(wire.begin(), wire.end());
        if (!CServerPacket::SealFrame(sealer->Get(), m_key, bytes)) return {};
        return std::string(bytes.begin(), bytes.end());
    }
    // A sealed reply's body opened under the header it came with; "<failed>" when it does not open.
    // Each time with an object of its own: here one key serves several sessions, whose counts each
    // start elsewhere (the communications process makes a key for each).
    std::string Open(const CBrokerReply& reply) {
        CModuleObject<IZelCrypto> opener;
        uint8_t header[ServerPacketHeader::kSize], bound[ServerPacketHeader::kBoundSize];
        reply.header.Write(header);
        ServerPacketHeader::BoundFields(header, bound);
        uint8_t* out = nullptr;
        int length = 0;
        if (!opener.Create("ZelCrypto", m_binDir) ||
            opener->OpenWithData(reinterpret_cast<const uint8_t*>(reply.body.data()), int(reply.body.size()), bound,
                                 int(sizeof bound), &out, &length,
                                 reinterpret_cast<const uint8_t*>(m_key.data())) == -1)
            return "<failed>";
        std::string result(reinterpret_cast<char*>(out), size_t(length));
        opener->FreeBuffer(out);
        return result;
    }

private:
    std::string m_binDir;
    CModuleObject<IZelCrypto> m_crypto;
    std::string m_key;
    // By connection; a connection gone and another made in its place takes its object on, whose
    // count the server takes wherever it starts.
    std::map<const CBrokerClient*, std::unique_ptr<CModuleObject<IZelCrypto>>> m_sealers;
};

// The key exchange as the communications process makes it: the server's public key (TR 10), then
// the session key under it (TR 11); true when both are answered without error.
inline bool ExchangeKeys(CBrokerClient& client, CClientCrypto& crypto) {
    CBrokerReply key = client.Call(10, "");
    if (!key.ok || key.header.errorCode || key.body.size() < 3) return false;
    CBrokerReply ack = client.Call(11, crypto.KeyBlock(key.body.substr(3)));
    return ack.ok && ack.header.errorCode == 0;
}

// The body of a login (TR 20000) before sealing: user id and password in their fixed fields.
inline std::string LoginBody(const std::string& user, const std::string& password) {
    auto field = [](std::string value, size_t width) {
        value.resize(width, ' ');
        return value;
    };
    return field(user.substr(0, 10), 10) + field(password.substr(0, 20), 20) + "E" + std::string(19, '0');
}

// A request of a keyed session, as the communications process sends it: sealed with the session
// key; the reply's body comes back opened when it came sealed.
inline CBrokerReply CallSealed(CBrokerClient& client, CClientCrypto& crypto, uint32_t tr,
                               const std::string& body) {
    client.SendRaw(crypto.SealedFrame(client, tr, body));
    CBrokerReply reply = client.Read();
    if (reply.ok && reply.header.encrypted) reply.body = crypto.Open(reply);
    return reply;
}
