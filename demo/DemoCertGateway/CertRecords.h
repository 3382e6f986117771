#pragma once
// The certificates the gateway issued, per user, kept in certificates.json in its state folder.
// States as the certificate manager reads them: "10" issued and not yet active, "0" active,
// "30" replaced by a renewal, "31" revoked, "20" expired (an issued or active certificate past
// its end).

#include "TestCa.h"

#include <ctime>
#include <string>
#include <vector>

struct CCertRecord {
    int certId = 0;
    std::string loginId;
    std::string serial; // upper-case hexadecimal, no leading zeros
    std::time_t notBefore = 0, notAfter = 0;
    std::string state;
    std::string certPath; // where the certificate manager installed it (activeCert)
    std::string der;
    int replaces = 0; // the certificate a renewal replaces once active
    std::time_t revokedAt = 0;
};

class CCertRecords {
public:
    static constexpr const char* kIssued = "10";
    static constexpr const char* kActive = "0";
    static constexpr const char* kReplaced = "30";
    static constexpr const char* kRevoked = "31";
    static constexpr const char* kExpired = "20";
    // An active certificate this close to its end may be renewed.
    static constexpr std::time_t kRenewalWindow = 30 * 86400;

    static std::string File(const std::string& folder) { return folder + "/certificates.json"; }
    // A missing file is an empty list.
    bool Load(const std::string& folder);
    bool Save() const;

    static std::string StateAt(const CCertRecord& record, std::time_t now);
    CCertRecord& Add(CCertRecord record);
    CCertRecord* ById(int certId);
    CCertRecord* BySerial(const std::string& loginId, const std::string& serial);
    // Any user's certificate with that serial; null when none.
    CCertRecord* WithSerial(const std::string& serial);
    // The user's newest certificate in the state at that time ("" for any state); null when none.
    CCertRecord* Newest(const std::string& loginId, const std::string& state, std::time_t now);
    // The newest issued certificate that is not a renewal (waiting for activeCert after applyCert)
    // or that is one (after renewCert).
    CCertRecord* PendingApply(const std::string& loginId, std::time_t now);
    CCertRecord* PendingRenewal(const std::string& loginId, std::time_t now);

    // The function-status text: [0] apply ("1" no certificate, "2" issued and not active, else
    // "0"), [1] renew ("1" the active one ends within 30 days, "2" a renewal not active, else
    // "0"), [2] and [3] "0", [4] download ("1" once a certificate was issued).
    std::string FnStatus(const std::string& loginId, std::time_t now);
    int Count(const std::string& loginId) const;
    int EffectiveCount(const std::string& loginId, std::time_t now) const;
    std::vector<CTestCa::Revoked> RevokedList() const;

private:
    std::string m_file;
    int m_lastId = 0;
    std::vector<CCertRecord> m_records;
};
