#pragma once
// The CA interface's signers, one per personal ID: the certificate folder, password and CA flag
// of the ID's record, the status of its preparation, and a signing-component object of its own
// holding the selected key. A worker thread prepares them (selects the certificate); signing
// later takes the prepared key under the ID's lock, with no dialog. A certificate file replaced
// since its selection (a renewal) is selected again before it signs, so that a key no longer
// valid never signs; a file gone since leaves the selected key signing.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class BRCapi;
class CCaLog;

struct CCaSigner {
    CCaSigner(std::string id, std::string folder, std::string password, std::string flag);
    ~CCaSigner();

    const std::string id;
    const std::string folder;
    const std::string flag;
    std::mutex lock;             // held while preparing or signing
    std::string password;        // wiped once the key is selected
    std::unique_ptr<BRCapi> capi; // null until a key is selected (an N-flagged ID never has one)
    std::atomic<int> status{kNotPrepared};
    // The file last selected, as it was then (also when it failed to open); a file that differs
    // from it is selected again.
    std::string path;
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;

    static constexpr int kReady = 3;
    static constexpr int kNotPrepared = -1;
    static constexpr int kWrongPassword = -2;
    static constexpr int kNoCertificate = -7; // no password or no certificate file
    static constexpr int kFailed = -99;

    // Whether the record's CA flag switches signing off for the ID.
    bool Unsigned() const { return !flag.empty() && (flag[0] == 'N' || flag[0] == 'n'); }
};

class CCaSigners {
public:
    // The log outlives the signers.
    explicit CCaSigners(CCaLog& log);
    // Stops the worker and waits for it.
    ~CCaSigners();
    CCaSigners(const CCaSigners&) = delete;
    CCaSigners& operator=(const CCaSigners&) = delete;

    // Replaces every signer; the worker prepares the new ones.
    void Reset(std::vector<std::shared_ptr<CCaSigner>> signers);
    std::shared_ptr<CCaSigner> Find(const std::string& id) const;

    // The signing component's file in a folder: "Brelmont.pfx", else "certsig.p12" (names
    // compared without regard to case, subfolders not searched); empty when there is none.
    static std::string FindCertFile(const std::string& folder);
    // Selects the ID's certificate with its password; the status says how it went.
    static void Prepare(CCaSigner& signer, CCaLog& log);
    // Whether the selected certificate file differs (modification time, size) from the one
    // selected; a file gone or unreadable does not. The signer's lock is held.
    static bool Replaced(const CCaSigner& signer);
    // Selects the ID's certificate anew with the password (the signer's lock held): the old key
    // goes whatever the outcome; the status says how it went.
    static void Select(CCaSigner& signer, const std::string& password, CCaLog& log);

private:
    void Work();

    CCaLog& m_log;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<std::string, std::shared_ptr<CCaSigner>> m_signers;
    bool m_bChanged = false;
    bool m_bStop = false;
    std::thread m_worker;
};
