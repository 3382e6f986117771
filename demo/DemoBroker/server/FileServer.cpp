#include "FileServer.h"

#include "BrokerErrors.h"
#include "FrameStream.h"
#include "RefusalLog.h"
#include "../state/PasswordStore.h"
#include "../state/ServedTree.h"
#include "ZelCommon/files/FileBytes.h"
#include "versign/AccountProof.h"

#include <QList>
#include <QTcpSocket>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

constexpr uint32_t kFileTr = 30001;
static_assert(BROKER_NO_ACCOUNT_PROOF == CAccountProof::kRefusedCode);

bool HasTag(const ServerPacketHeader& header) {
    static const char tag[ServerPacketHeader::kUserIdSize + 4] = "qzvtk";
    uint8_t bytes[ServerPacketHeader::kSize];
    header.Write(bytes);
    return std::memcmp(bytes + ServerPacketHeader::kUserId, tag, sizeof(tag)) == 0;
}

} // namespace

CFileServer::CFileServer(const CServedTree& tree, CPasswordStore& passwords, size_t segmentSize)
    : m_tree(tree), m_passwords(passwords), m_segmentSize(segmentSize) {
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { Accept(); });
}

uint16_t CFileServer::Listen(uint16_t port) {
    return CConnectionGuard::Listen(m_server, port);
}

void CFileServer::Accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (!m_guard.Admit(socket)) continue;
        struct Connection {
            CFrameStream stream{true};
            std::string challenge = CAccountProof::NewChallenge();
        };
        auto connection = std::make_shared<Connection>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, connection] {
            QByteArray bytes = socket->readAll();
            connection->stream.Append(bytes.constData(), size_t(bytes.size()));
            CRequestFrame frame;
            for (;;) {
                CFrameStream::Status status = connection->stream.Next(frame);
                if (status == CFrameStream::Status::NeedMore) return;
                if (status == CFrameStream::Status::Bad || !HasTag(frame.header)) {
                    CRefusalLog::Shared().Write("file: bad frame, connection closed");
                    socket->abort();
                    return;
                }
                m_guard.Served(socket);
                CReplyHeader reply;
                std::string body;
                if (frame.header.trNumber == kFileTr)
                    body = Answer(frame.body, connection->challenge, reply.errorCode);
                else
                    reply.errorCode = BROKER_UNKNOWN_TR;
                // Every reply names the challenge that the next account-file request must prove.
                reply.userId = connection->challenge;
                std::string out = MakeReplyFrames(frame.header, reply, body, 0).front();
                if (frame.viaHttp) out = WrapHttpReply(out);
                socket->write(out.data(), qint64(out.size()));
            }
        });
    }
}

std::string CFileServer::Answer(const std::string& body, std::string& challenge, uint32_t& errorCode) {
    QList<QByteArray> parts = QByteArray::fromStdString(body).split('\x01');
    const std::string key = parts[0].toStdString();
    // The account-file rule follows the file the key leads to ("./acnt/..." is an account file
    // too); a key that leads nowhere is judged by its spelling, so that the answer tells nothing
    // about which users exist.
    std::string path, underTree;
    const bool found = m_tree.Resolve(key, path, &underTree);
    const std::string user = CAccountProof::UserOf(found ? underTree : key);
    // An account file's request carries its proof as one more field.
    const qsizetype fields = user.empty() ? 3 : 4;
    bool numeric = false;
    const qlonglong segment = parts.size() == fields ? parts[1].toLongLong(&numeric) : -1;
    if (!numeric || segment < 0 || !parts.back().isEmpty()) {
        errorCode = parts.size() == 3 && !user.empty() ? BROKER_NO_ACCOUNT_PROOF : BROKER_BAD_REQUEST;
        return {};
    }
    if (!user.empty()) {
        // Used up whether the proof holds or not: a proof seen once opens nothing again.
        const std::string used = std::exchange(challenge, CAccountProof::NewChallenge());
        const CPasswordStore::Result proof =
            m_passwords.CheckFileProof(user, used, key, parts[1].toStdString(), parts[2].toStdString());
        if (proof != CPasswordStore::Result::Accepted) {
            CRefusalLog::Shared().Write(proof == CPasswordStore::Result::Locked
                                            ? "file: account file refused: locked after too many wrong proofs"
                                            : "file: account file refused: no proof or a wrong one");
            errorCode = BROKER_NO_ACCOUNT_PROOF;
            return {};
        }
    }
    std::string bytes;
    if (!found || !CFileBytes::Read(path, bytes)) {
        errorCode = BROKER_NO_SUCH_FILE;
        return {};
    }
    const size_t at = segment <= qlonglong(bytes.size()) ? size_t(segment) * m_segmentSize : bytes.size() + 1;
    if (at > bytes.size() || (at == bytes.size() && segment > 0)) {
        errorCode = BROKER_BAD_REQUEST;
        return {};
    }
    const size_t length = std::min(m_segmentSize, bytes.size() - at);
    const bool more = at + length < bytes.size();
    return key + '\x01' + std::to_string(segment) + '\x01' + (more ? "1" : "0") + '\x01' +
           std::to_string(bytes.size()) + '\x01' + bytes.substr(at, length) + '\0';
}
