#pragma once
// The per-user certificate settings file "<JEncode(user id)>edca.dat" in Data/UserDef, which the
// certificate service reads too: the user id (10 bytes, blank-padded; the service refuses a file
// that names another user), a key length of 0 (no key lies beside the data), then the records
// sealed with the user's secret (CUserSecret). Records: the entry count, then per entry the user
// id and the password (10 bytes each, blank-padded) and the folder (length, then its UTF-8
// bytes); numbers are 4 bytes little-endian. The file is readable by the user only.

#include <string>
#include <string_view>
#include <vector>

class CDiagLog;

struct CaSettingsEntry {
    std::string userId;
    std::string password;
    std::string folder;
};

class CCaSettings {
public:
    static std::string FilePath(const std::string& userId);

    // The user's entry, its password without trailing blanks. False when the file cannot be read
    // (logged), does not open under this user's secret, or holds no entry of the user.
    static bool Read(const std::string& userId, CaSettingsEntry& entry, CDiagLog* log);
    // Replaces or adds the user's entry; false when it cannot be written or the password does
    // not fit its 10 bytes.
    static bool Write(const std::string& userId, const std::string& password, const std::string& folder);

    static std::string PackRecords(const std::vector<CaSettingsEntry>& entries);
    // False when the records are cut short or out of form.
    static bool UnpackRecords(std::string_view records, std::vector<CaSettingsEntry>& entries);

private:
    static bool ReadAll(const std::string& userId, std::vector<CaSettingsEntry>& entries, CDiagLog* log);
};
