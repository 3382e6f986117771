#pragma once
// The per-user certificate settings file "<JEncode(user id)>edca.dat" in Data/UserDef, which the
// main client's certificate confirmation and the CA interface share: the user id (10 bytes,
// blank-padded; a file that names another user is neither read nor replaced), a key length of 0
// (no key lies beside the data), then the records sealed with the user's secret (CUserSecret).
// Records: a marker, the entry count, then per entry the id, the password and the folder, each as
// its length and its bytes; numbers are 4 bytes little-endian. The earlier form (the count, then
// per entry the id and the password in 10 blank-padded bytes and the folder with its length)
// still reads and is rewritten in the current form at the next save. The file is readable by the
// user only.

#include <string>
#include <string_view>
#include <vector>

struct CaSettingsEntry {
    std::string userId; // the login id or a personal ID
    std::string password;
    std::string folder;
};

class CCaSettings {
public:
    static std::string FilePath(const std::string& userId);

    // Every entry of the user's file, padding removed. False when the file cannot be read
    // (*readError gets errno), names another user or does not open under this user's secret.
    static bool ReadAll(const std::string& userId, std::vector<CaSettingsEntry>& entries,
                        int* readError = nullptr);
    // Replaces the user's file with the entries; no entries delete it. False (nothing written)
    // when the file there names another user or cannot be written.
    static bool WriteAll(const std::string& userId, const std::vector<CaSettingsEntry>& entries);

    // The entry whose id is the user's own.
    static bool Read(const std::string& userId, CaSettingsEntry& entry, int* readError = nullptr);
    // Replaces or adds the user's own entry, keeping the others.
    static bool Write(const std::string& userId, const std::string& password, const std::string& folder);

    static std::string PackRecords(const std::vector<CaSettingsEntry>& entries);
    // Either form; false when the records are cut short or out of form.
    static bool UnpackRecords(std::string_view records, std::vector<CaSettingsEntry>& entries);
};
