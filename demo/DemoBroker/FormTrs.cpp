#include "BrokerState.h"
#include "BrokerTrs.h"
#include "TrRegistry.h"
#include "ZelCommon/FileBytes.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <algorithm>

namespace {

// The master files of the chunked download are those of the default user-type folder.
constexpr const char* kMasterFolder = "Orvexa2/data/master/";

// "qzvtk" 0x01 "<folder>/form/<name>" 0x01: the form file itself, as path 0x01 length 0x01 bytes.
CTrReply Form(const CBrokerState& state, const std::string& body) {
    QList<QByteArray> parts = QByteArray::fromStdString(body).split('\x01');
    if (parts.size() != 3 || parts[0] != "qzvtk" || !parts[2].isEmpty())
        return CTrReply::Error(BROKER_BAD_REQUEST, "bad form request");
    const std::string key = parts[1].toStdString();
    QList<QByteArray> path = parts[1].split('/');
    std::string file, bytes;
    if (path.size() != 3 || path[1] != "form" || !state.Tree().Resolve(key, file) ||
        !CFileBytes::Read(file, bytes))
        return CTrReply::Error(BROKER_NO_SUCH_FILE, "no such form: " + key);
    return {BROKER_OK, key + '\x01' + std::to_string(bytes.size()) + '\x01' + bytes};
}

// {"userId", "filePath": "data/master/<name>", "dataIndex"} and a NUL: the JSON answer and a NUL,
// then the chunk's bytes.
CTrReply Chunk(const CBrokerState& state, const CMainSession& session, std::string body, size_t chunkSize) {
    body.erase(std::find(body.begin(), body.end(), '\0'), body.end());
    QJsonParseError parseError;
    QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(body), &parseError).object();
    const QString userId = json.value("userId").toString();
    const std::string filePath = json.value("filePath").toString().toStdString();
    bool numeric = false;
    const qlonglong index = json.value("dataIndex").toString().toLongLong(&numeric);
    if (parseError.error != QJsonParseError::NoError || !numeric || index < 0 ||
        filePath.rfind("data/master/", 0) != 0)
        return CTrReply::Error(BROKER_BAD_REQUEST, "bad chunk request");
    if (userId != "qzvtk" && userId.toStdString() != session.userId)
        return CTrReply::Error(BROKER_OTHER_USER, "not the logged-in user");
    const std::string name = filePath.substr(12);
    std::string file, bytes;
    if (name.find('/') != std::string::npos || !state.Tree().Resolve(kMasterFolder + name, file) ||
        !CFileBytes::Read(file, bytes) || size_t(index) > bytes.size())
        return CTrReply::Error(BROKER_NO_SUCH_FILE, "no such file: " + filePath);
    const size_t size = std::min(chunkSize, bytes.size() - size_t(index));
    QJsonObject answer{{"userId", userId},
                       {"filePath", QString::fromStdString(filePath)},
                       {"dataIndex", QString::number(index)},
                       {"dataSize", QString::number(qulonglong(size))},
                       {"fileSize", QString::number(qulonglong(bytes.size()))}};
    return {BROKER_OK, QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString() + '\0' +
                           bytes.substr(size_t(index), size)};
}

} // namespace

void RegisterFormTrs(CTrRegistry& registry, CBrokerState& state, size_t chunkSize) {
    registry.Add(30002, CTrRegistry::Access::LoggedIn,
                 [&state, chunkSize](CMainSession& session, const CTrRequest& request) {
                     if (!request.body.empty() && request.body[0] == '{')
                         return Chunk(state, session, request.body, chunkSize);
                     return Form(state, request.body);
                 });
}
