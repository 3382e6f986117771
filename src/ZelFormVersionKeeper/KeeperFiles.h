#pragma once
// The keeper's window-free steps: request bodies of TR 30002, reading its replies, and putting a
// downloaded file in place. A file is written into the Temp folder, checked against the SHA-256
// that a signed table gives for it and only then moved over the installed file in one rename,
// so a refused download leaves the old file as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The largest master file the keeper accepts.
inline constexpr int64_t kMaxMasterFileSize = int64_t(256) << 20;

// The download folder of the user's service kind: "Orvexa2", "DKS2", "Quickline2" or ".".
std::string ProductFolderOf(int serviceKind);
std::string FormRequestBody(const std::string& productFolder, const std::string& fileName);
std::string ChunkRequestBody(const std::string& fileName, int64_t offset);

// The file name a reply names: the part after the last separator of its path. None for a path
// holding a ".." part or NUL, or whose name is empty or ".".
std::optional<std::string> ReplyFileName(std::string_view path);

// A form reply: path 0x01 length 0x01 bytes. None when a separator is missing, the length is not
// a decimal number or runs past the body.
struct CFormReply {
    std::string path;
    std::string_view bytes;
};
std::optional<CFormReply> ParseFormReply(std::string_view body);

// A chunk reply: a JSON object with decimal texts, NUL, the chunk. None when the JSON does not
// parse, a field is missing or not a number, the size is not positive, the chunk runs past the
// body or past the announced file size, or the file size is above kMaxMasterFileSize.
struct CChunkReply {
    std::string filePath;
    int64_t dataIndex = 0;
    int64_t dataSize = 0;
    int64_t fileSize = 0;
    std::string_view data;
};
std::optional<CChunkReply> ParseChunkReply(std::string_view body);

// Writes a chunk into a file at its offset: offset 0 makes the file anew, others keep it.
bool WriteChunk(const std::string& path, int64_t offset, std::string_view data);

// The lower-case hexadecimal SHA-256 of bytes.
std::string Sha256Of(std::string_view bytes);
bool SameDigest(const std::string& a, const std::string& b);

// Moves a checked file of the Temp folder over name in the folder in one rename; false (and the
// temporary file removed) when the file's digest is not sha256 or the move fails.
bool InstallChecked(const std::string& tempFile, const std::string& folder, const std::string& name,
                    const std::string& sha256);
