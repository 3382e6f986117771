#include "PasswordStore.h"

#include "DemoBroker/DemoUsers.h"
#include "StateFiles.h"
#include "ZelCommon/files/FileBytes.h"
#include "ZelCommon/files/Profile.h"
#include "versign/AccountProof.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <sys/stat.h>

namespace {

constexpr size_t kSaltSize = 16;
constexpr size_t kHashSize = 32;

std::string Hex(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toHex().toStdString();
}
std::string Unhex(const std::string& text) {
    return QByteArray::fromHex(QByteArray::fromStdString(text)).toStdString();
}

std::string Pbkdf2(const std::string& password, const std::string& salt, int iterations) {
    std::string out(kHashSize, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()), iterations,
                          EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char*>(out.data())) != 1)
        return {};
    return out;
}

} // namespace

// Letters and digits that cannot be mistaken for one another; fits the 16-byte password field
// of the login block.
bool CPasswordStore::RandomPassword(std::string& password, size_t length) {
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    constexpr unsigned count = sizeof(alphabet) - 1;
    password.clear();
    while (password.size() < length) {
        unsigned char byte = 0;
        if (RAND_bytes(&byte, 1) != 1) return false;
        if (byte < 256 - 256 % count) // no bias towards the first letters
            password += alphabet[byte % count];
    }
    return true;
}

// A state made before account-file keys were kept gets them from the passwords of the note.
static bool AddMissingFileKeys(const std::string& stateDir) {
    const std::string hashes = CPasswordStore::HashFile(stateDir);
    for (const CDemoUser& user : CDemoUsers::All()) {
        if (!CProfile::GetString(hashes, user.id, "FileKey").empty()) continue;
        std::string password =
            CProfile::GetString(CPasswordStore::CredentialsFile(stateDir), user.id, "Password");
        std::string key = CAccountProof::DeriveKey(user.id, password);
        OPENSSL_cleanse(password.data(), password.size());
        const bool ok = key.empty() || CStateFiles::SetIniValue(hashes, user.id, "FileKey", Hex(key));
        CAccountProof::Wipe(key);
        if (!ok) return false;
    }
    return ::chmod(hashes.c_str(), 0600) == 0;
}

namespace {

std::vector<std::string> StoreUserNames() {
    std::vector<std::string> names;
    for (const CDemoUser& user : CDemoUsers::All())
        names.push_back(user.id);
    names.push_back(CDemoUsers::ProxyUser());
    return names;
}

// A new password for a user: its section of the hash file and of the credentials note.
bool MakeUserEntries(const std::string& name, std::string& hashes, std::string& note) {
    std::string password, salt(kSaltSize, '\0');
    if (!CPasswordStore::RandomPassword(password) ||
        RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1)
        return false;
    std::string hash = Pbkdf2(password, salt, CPasswordStore::kIterations);
    if (hash.empty()) return false;
    hashes += "[" + name + "]\nSalt=" + Hex(salt) + "\nIterations=" + std::to_string(CPasswordStore::kIterations) +
              "\nHash=" + Hex(hash) + "\n";
    const CDemoUser* user = CDemoUsers::Find(name);
    if (user) {
        std::string fileKey = CAccountProof::DeriveKey(name, password);
        if (fileKey.empty()) return false;
        hashes += "FileKey=" + Hex(fileKey) + "\n";
        CAccountProof::Wipe(fileKey);
    }
    note += "[" + name + "]\n";
    if (user)
        note += "LoginKind=" + std::to_string(user->loginKind) + "\nRights=" + user->rights +
                "\nAccounts=" + std::to_string(user->accounts.size()) + "\nEdition=" + user->edition + "\n";
    note += "Password=" + password + "\n";
    OPENSSL_cleanse(password.data(), password.size());
    return true;
}

// Appends text to a private file of the state (made when missing).
bool AppendPrivate(const std::string& path, const std::string& text) {
    std::string bytes;
    CFileBytes::Read(path, bytes);
    if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
    bytes += text;
    const bool ok = CStateFiles::WritePrivate(path, bytes);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return ok;
}

// A note written before it named the users' login editions gets them.
bool AddMissingEditions(const std::string& note) {
    if (!CStateFiles::Exists(note)) return true;
    for (const CDemoUser& user : CDemoUsers::All())
        if (CProfile::GetString(note, user.id, "Edition").empty() &&
            !CStateFiles::SetIniValue(note, user.id, "Edition", user.edition))
            return false;
    return true;
}

// A state made before a demo user joined gets that user, with a password in the note.
bool AddMissingUsers(const std::string& stateDir) {
    std::string hashes, note;
    for (const std::string& name : StoreUserNames())
        if (CProfile::GetString(CPasswordStore::HashFile(stateDir), name, "Hash").empty() &&
            !MakeUserEntries(name, hashes, note))
            return false;
    const bool ok = hashes.empty() || (AppendPrivate(CPasswordStore::HashFile(stateDir), hashes) &&
                                       AppendPrivate(CPasswordStore::CredentialsFile(stateDir), note));
    OPENSSL_cleanse(note.data(), note.size());
    OPENSSL_cleanse(hashes.data(), hashes.size());
    return ok;
}

} // namespace

bool CPasswordStore::CreateIfMissing(const std::string& stateDir) {
    // The note names the user a demo start logs in as; a note written before it did gets the name.
    // A note kept from an older state is made private to the user as new ones are.
    if (CStateFiles::Exists(HashFile(stateDir))) {
        ::chmod(CredentialsFile(stateDir).c_str(), 0600);
        if (!AddMissingUsers(stateDir) || !AddMissingFileKeys(stateDir) ||
            !AddMissingEditions(CredentialsFile(stateDir)))
            return false;
        return !CStateFiles::Exists(CredentialsFile(stateDir)) ||
               !CProfile::GetString(CredentialsFile(stateDir), "Login", "User").empty() ||
               CStateFiles::SetIniValue(CredentialsFile(stateDir), "Login", "User", CDemoUsers::All().front().id);
    }
    std::string hashes = "; Salted PBKDF2-HMAC-SHA256 hashes of the demo users' passwords.\n";
    std::string note =
        "; Passwords of the demo broker's users, drawn at installation. Kept here once, for you;\n"
        "; the broker itself keeps only their hashes.\n"
        "[Login]\nUser=" +
        CDemoUsers::All().front().id + "\n";
    for (const std::string& name : StoreUserNames())
        if (!MakeUserEntries(name, hashes, note)) return false;
    bool ok = CStateFiles::WritePrivate(CredentialsFile(stateDir), note) &&
              CStateFiles::WritePrivate(HashFile(stateDir), hashes);
    OPENSSL_cleanse(note.data(), note.size());
    OPENSSL_cleanse(hashes.data(), hashes.size());
    return ok;
}

bool CPasswordStore::Load(const std::string& stateDir) {
    m_entries.clear();
    const std::string file = HashFile(stateDir);
    for (const std::string& name : StoreUserNames()) {
        Entry entry;
        entry.salt = Unhex(CProfile::GetString(file, name, "Salt"));
        entry.hash = Unhex(CProfile::GetString(file, name, "Hash"));
        entry.iterations = CProfile::GetInt(file, name, "Iterations");
        if (entry.salt.size() != kSaltSize || entry.hash.size() != kHashSize || entry.iterations < 1)
            return false;
        entry.fileKey = Unhex(CProfile::GetString(file, name, "FileKey"));
        if (entry.fileKey.size() != CAccountProof::kKeySize) entry.fileKey.clear();
        m_entries[name] = entry;
    }
    return true;
}

bool CPasswordStore::Matches(const Entry* entry, const std::string& password) const {
    // An unknown user costs the same hashing as a known one.
    static const Entry dummy{
        std::string(kSaltSize, '\0'), std::string(kHashSize, '\0'), kIterations, 0, {}, 0};
    const Entry& used = entry ? *entry : dummy;
    std::string hash = Pbkdf2(password, used.salt, used.iterations);
    bool same = hash.size() == kHashSize && CRYPTO_memcmp(hash.data(), used.hash.data(), kHashSize) == 0;
    return entry && same;
}

const CPasswordStore::Entry* CPasswordStore::TradingEntry(const std::string& userId) const {
    auto found = m_entries.find(userId);
    return found != m_entries.end() && userId != CDemoUsers::ProxyUser() ? &found->second : nullptr;
}

bool CPasswordStore::Verifies(const std::string& userId, const std::string& password) const {
    return Matches(TradingEntry(userId), password);
}

CPasswordStore::Result CPasswordStore::Count(const std::string& userId, bool match) {
    if (!TradingEntry(userId)) return Result::Wrong;
    Entry& entry = m_entries.at(userId);
    if (entry.failures >= kLockAfter) return Result::Locked;
    if (match) {
        entry.failures = 0;
        return Result::Accepted;
    }
    return ++entry.failures >= kLockAfter ? Result::Locked : Result::Wrong;
}

CPasswordStore::Result CPasswordStore::CheckFileProof(const std::string& userId, const std::string& challenge,
                                                      const std::string& requestKey,
                                                      const std::string& segment, const std::string& proof) {
    auto found = m_entries.find(userId);
    Entry* entry = found != m_entries.end() && userId != CDemoUsers::ProxyUser() ? &found->second : nullptr;
    if (!entry) return Result::Wrong;
    if (entry->fileFailures >= kLockAfter) return Result::Locked;
    if (CAccountProof::Check(entry->fileKey, challenge, requestKey, segment, proof)) {
        entry->fileFailures = 0;
        return Result::Accepted;
    }
    return ++entry->fileFailures >= kLockAfter ? Result::Locked : Result::Wrong;
}

bool CPasswordStore::CheckProxy(const std::string& user, const std::string& password) const {
    auto found = m_entries.find(CDemoUsers::ProxyUser());
    bool nameOk = user.size() == std::string(CDemoUsers::ProxyUser()).size() &&
                  CRYPTO_memcmp(user.data(), CDemoUsers::ProxyUser(), user.size()) == 0;
    bool match = Matches(found != m_entries.end() ? &found->second : nullptr, password);
    return nameOk && match;
}
