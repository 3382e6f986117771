#pragma once
// The gateway's request log and its other records (the one-time passwords it "sends", the
// mobile uploads): lines appended to files of its state folder, created 0600, each rolling over
// past kCap (CLogRollover: one older file kept), so a flood of requests cannot fill the disk.
// Callers write no secret: field values other than names and ids go in as their lengths.

#include <cstdint>
#include <map>
#include <string>

class CRequestLog {
public:
    static constexpr uint64_t kCap = uint64_t(16) << 20;
    // Appends one line, stamped with the local time; false when the file cannot be written.
    static bool Append(const std::string& path, const std::string& line);
    // "name(length) ..." of every field.
    static std::string FieldLengths(const std::map<std::string, std::string>& fields);
};
