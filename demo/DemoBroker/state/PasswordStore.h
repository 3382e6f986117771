#pragma once
// The demo users' passwords. They are drawn once, at installation time, written once to a
// credentials note for the person trying the demo, and otherwise kept only as salted
// PBKDF2-HMAC-SHA256 hashes. A check compares hashes in constant time; five wrong passwords in a
// row lock the user until the broker restarts. Beside each trading user's hash the store keeps
// the key that proves a request for the user's account file (derived from the same password);
// five wrong proofs in a row lock the account file the same way.

#include <cstddef>
#include <map>
#include <string>

class CPasswordStore {
public:
    enum class Result { Accepted, Wrong, Locked };
    static constexpr int kLockAfter = 5;
    static constexpr int kIterations = 60000;

    static std::string HashFile(const std::string& stateDir) { return stateDir + "/demo-users.ini"; }
    static std::string CredentialsFile(const std::string& stateDir) {
        return stateDir + "/demo-credentials.ini";
    }

    // Draws passwords for every demo user and the proxy user, writes the hash file and the
    // credentials note (both 0600). When the hash file exists, only adds what an older state
    // lacks: account-file keys (from the note's passwords) and the users' login editions.
    static bool CreateIfMissing(const std::string& stateDir);

    static constexpr size_t kPasswordLength = 14;
    // Letters and digits that cannot be mistaken for one another, drawn without bias.
    static bool RandomPassword(std::string& password, size_t length = kPasswordLength);

    bool Load(const std::string& stateDir);
    // A trading user's login; counts wrong passwords towards the lock.
    Result Check(const std::string& userId, const std::string& password) {
        return Count(userId, Verifies(userId, password));
    }
    // The two halves of Check, for a server that hashes off its event thread. Verifies is the
    // costly hash: it reads only what Load wrote and may run on any thread. Count keeps the lock,
    // on the thread of the store's other calls.
    bool Verifies(const std::string& userId, const std::string& password) const;
    Result Count(const std::string& userId, bool match);
    // The proof of a request for the user's account file under the connection's challenge; counts
    // wrong proofs towards its own lock. A user without a key (an older state whose note is gone)
    // is refused every proof.
    Result CheckFileProof(const std::string& userId, const std::string& challenge,
                          const std::string& requestKey, const std::string& segment,
                          const std::string& proof);
    // The proxy user's credentials (no lock: the proxy answers 407 and closes).
    bool CheckProxy(const std::string& user, const std::string& password) const;

private:
    struct Entry {
        std::string salt, hash;
        int iterations = kIterations;
        int failures = 0;
        std::string fileKey;
        int fileFailures = 0;
    };
    bool Matches(const Entry* entry, const std::string& password) const;
    // A trading user's entry; nullptr for the proxy user and unknown names.
    const Entry* TradingEntry(const std::string& userId) const;

    std::map<std::string, Entry> m_entries;
};
