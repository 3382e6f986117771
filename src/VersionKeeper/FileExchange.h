#pragma once
// The file-server download exchange without its windows: request keys, reply segments collected
// into one file, and the steps that store, check and install a fetched file. The keeper's worker
// and window drive these; every path they build stays inside the installation's folders.

#include "VersionKeeper/VersionInfo.h"

#include <QtCore/QDateTime>
#include <optional>
#include <string>
#include <string_view>

class IZelCmpr;

// The state of one pending file request; the worker waits until it leaves Pending or More.
// Refused: the server would not hand out the user's account file for want of the password's proof.
enum EReplyState {
    Pending = 0,
    Failed = 1,
    Cancelled = 2,
    TimedOut = 3,
    Complete = 4,
    More = 5,
    Refused = 6
};

// The server folder put in front of every path but the account folder's.
std::string ServerFolderOf(int userType);
// The key the server is asked for: lower-case path ("bin" served as "bin_2019") under the user
// type's folder, then "/" and the name; "acnt/..." paths keep their case and get no folder.
std::string RequestKey(const std::string& path, const std::string& name, int userType);

// One reply body (after the packet header): four fields ended by 0x01, then the data and one
// final byte. None when a separator is missing or the data length would be negative.
struct CFileReply {
    std::string key;
    std::string segment;
    bool more = false;
    int total = 0;
    std::string_view data; // a view of the reply body
};
std::optional<CFileReply> ParseFileReply(std::string_view body);

// Collects the segments of the one file being fetched and writes it into the Temp folder when
// the last one arrives.
class CFileReceiver {
public:
    // A new request for name: the next reply is the file's first.
    void Start(const std::string& name);
    // Handles one reply body; returns More, Complete or Failed. On Failed, error says why.
    int OnReply(std::string_view body, const std::string& tempDir, std::string& error);
    bool FirstReplySeen() const { return m_total >= 0; }
    int Total() const { return m_total; }
    int Collected() const { return int(m_buffer.size()); }
    const std::string& NextKey() const { return m_nextKey; }
    const std::string& NextSegment() const { return m_nextSegment; }
    void Clear();

private:
    std::string m_name;
    std::string m_buffer;
    int m_total = -1;
    size_t m_largestSegment = 0;
    std::string m_nextKey, m_nextSegment;
};

// Adds a master-data or account entry unless its installed copy was written today at 08:41 or
// later; masterQueued is set for each master file added.
void QueueDataFile(CVersionInfoArray& list, const std::string& root, const std::string& path,
                   const std::string& name, const QDateTime& now, bool& masterQueued);

// Creates the folders of a relative path under base.
bool MakeFolders(const std::string& base, const std::string& relative);
// Deletes every file in the folder's tree; folders stay.
void ClearFolder(const std::string& folder);

// Moves the received name from the Temp folder into Temp/Down/<path>/, decompresses a ".gz"
// file there and, when sha256 is given, requires the result to have that digest. False with an
// error text ("檔案更新失敗: ", "Uncompress Error: ", ...) when any step fails; nothing is left in
// Temp/Down for a file that failed.
bool StoreFile(const std::string& path, const std::string& name, IZelCmpr* codec, const std::string& sha256,
               std::string& error);

// Copies Temp/Down/data/master/<name without .gz> over the installed copy; a w1mast or w2mast
// file is appended to smast.dat. True when the copy succeeded.
bool InstallMasterFile(const std::string& name);
// Appends the lines of an installed file to data/master/smast.dat.
void AppendToSmast(const std::string& root, const std::string& installed);

// The lower-case hexadecimal SHA-256 of a file; empty when it cannot be read.
std::string FileSha256(const std::string& path);
