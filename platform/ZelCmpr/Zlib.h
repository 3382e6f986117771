#pragma once
// zlib streams in memory and gzip files, with every failure reported as false: a truncated or
// corrupt stream, bytes after its end, or output beyond the given limit.

#include <cstddef>
#include <string>
#include <string_view>

class CZlib {
public:
    // A zlib stream of the bytes.
    static bool Deflate(std::string_view data, std::string& out);
    // The bytes as one gzip member (the form of downloaded ".gz" files).
    static bool Gzip(std::string_view data, std::string& out);
    // The bytes of exactly one complete zlib stream, at most limit of them.
    static bool Inflate(std::string_view data, std::string& out, size_t limit);
    // Unpacks a gzip file (one or more members) into outputPath, at most limit bytes of it; an
    // existing output file is replaced only when the whole input unpacked within the limit.
    static bool GunzipFile(const std::string& inputPath, const std::string& outputPath,
                           size_t limit = kMaxGunzipBytes);

    // What a gzip file may unpack to unless told otherwise: as much as a form file's text.
    static constexpr size_t kMaxGunzipBytes = 64u << 20;
};
