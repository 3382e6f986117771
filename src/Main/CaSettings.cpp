#include "Main/CaSettings.h"

#include "Main/PacketLog.h"
#include "WireBytes.h"
#include "ZelCommon/EnvMgr.h"
#include "ZelCommon/UtilLib.h"
#include "usersecret/UserSecret.h"

#include <openssl/crypto.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kIdSize = 10;
constexpr size_t kPasswordSize = 10;
constexpr size_t kHeaderSize = kIdSize + 4;

std::string Padded(const std::string& text, size_t size) {
    std::string field = text.substr(0, size);
    field.resize(size, ' ');
    return field;
}

std::string TrimRight(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void PutNumber(std::string& out, uint32_t value) {
    uint8_t bytes[4];
    zel::wire::PutLE(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

bool GetNumber(std::string_view in, size_t& at, uint32_t& value) {
    if (in.size() - at < 4) return false;
    value = zel::wire::GetLE<uint32_t>(reinterpret_cast<const uint8_t*>(in.data() + at));
    at += 4;
    return true;
}

// Wipes a buffer that held passwords before it goes.
struct Wiped {
    std::string bytes;
    ~Wiped() {
        if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

bool WriteFileForUser(const std::string& path, std::string_view bytes) {
    const std::string temp = path + ".new";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    const bool written =
        CPacketLog::WriteAll(fd, bytes.data(), bytes.size()) == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string CCaSettings::FilePath(const std::string& userId) {
    return CEnvMgr::GetDataUserDir() + "/" + CUtilLib::JEncode(userId) + "edca.dat";
}

std::string CCaSettings::PackRecords(const std::vector<CaSettingsEntry>& entries) {
    std::string out;
    PutNumber(out, static_cast<uint32_t>(entries.size()));
    for (const CaSettingsEntry& entry : entries) {
        out += Padded(entry.userId, kIdSize) + Padded(entry.password, kPasswordSize);
        PutNumber(out, static_cast<uint32_t>(entry.folder.size()));
        out += entry.folder;
    }
    return out;
}

bool CCaSettings::UnpackRecords(std::string_view records, std::vector<CaSettingsEntry>& entries) {
    entries.clear();
    size_t at = 0;
    uint32_t count = 0;
    if (!GetNumber(records, at, count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (records.size() - at < kIdSize + kPasswordSize) return false;
        CaSettingsEntry entry;
        entry.userId = std::string(records.substr(at, kIdSize));
        entry.password = std::string(records.substr(at + kIdSize, kPasswordSize));
        at += kIdSize + kPasswordSize;
        uint32_t length = 0;
        if (!GetNumber(records, at, length) || records.size() - at < length) return false;
        entry.folder = std::string(records.substr(at, length));
        at += length;
        entries.push_back(std::move(entry));
    }
    return true;
}

bool CCaSettings::ReadAll(const std::string& userId, std::vector<CaSettingsEntry>& entries, CDiagLog* log) {
    entries.clear();
    const std::string path = FilePath(userId);
    Wiped file;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        if (log) log->Write("Error: File/Read failed, err=%d\r\n", errno);
        return false;
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        file.bytes.append(buffer, got);
    const bool failed = std::ferror(in);
    std::fclose(in);
    if (failed) {
        if (log) log->Write("Error: File/Read failed, err=%d\r\n", EIO);
        return false;
    }
    // A file of another user, or one with a key beside its data, is not ours to open.
    if (file.bytes.size() < kHeaderSize ||
        TrimRight(file.bytes.substr(0, kIdSize)) != userId.substr(0, kIdSize) ||
        zel::wire::GetLE<uint32_t>(reinterpret_cast<const uint8_t*>(file.bytes.data() + kIdSize)) != 0)
        return false;
    Wiped records;
    if (!CUserSecret::Unprotect(std::string_view(file.bytes).substr(kHeaderSize), records.bytes))
        return false;
    return UnpackRecords(records.bytes, entries);
}

bool CCaSettings::Read(const std::string& userId, CaSettingsEntry& entry, CDiagLog* log) {
    std::vector<CaSettingsEntry> entries;
    const bool read = ReadAll(userId, entries, log);
    bool found = false;
    for (CaSettingsEntry& candidate : entries) {
        if (!found && TrimRight(candidate.userId) == userId) {
            entry = candidate;
            entry.userId = TrimRight(entry.userId);
            entry.password = TrimRight(entry.password);
            found = true;
        }
        OPENSSL_cleanse(candidate.password.data(), candidate.password.size());
    }
    return read && found;
}

bool CCaSettings::Write(const std::string& userId, const std::string& password, const std::string& folder) {
    if (password.size() > kPasswordSize) return false;
    std::vector<CaSettingsEntry> entries;
    ReadAll(userId, entries, nullptr);
    bool replaced = false;
    for (CaSettingsEntry& entry : entries)
        if (!replaced && TrimRight(entry.userId) == userId) {
            entry.password = password;
            entry.folder = folder;
            replaced = true;
        }
    if (!replaced) entries.push_back({userId, password, folder});
    Wiped records{PackRecords(entries)};
    for (CaSettingsEntry& entry : entries)
        OPENSSL_cleanse(entry.password.data(), entry.password.size());
    std::string file = Padded(userId, kIdSize);
    PutNumber(file, 0);
    std::string sealed;
    if (!CUserSecret::Protect(records.bytes, sealed)) return false;
    return WriteFileForUser(FilePath(userId), file + sealed);
}
