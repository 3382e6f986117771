#pragma once
// The codec module "ZelCmpr": .fgx files to XML text and back, packet bodies, downloaded .gz
// files. Loaded by name from Bin; made by CreateZelCmpr and given back through DestroyZelCmpr.
//
// An .fgx file is the 4 bytes "ZFGX", a 32-bit version number little-endian at bytes 4 to 7
// (the form version keeper reads it there), then the XML text deflated as a zlib stream. The XML
// text keeps the bytes of the file it came from (UTF-8, Big5 with its declaration, or UTF-16
// after a byte-order mark). Paths are file-system paths: callers resolve engine paths first.
// Every operation fails cleanly on truncated or corrupt input.

#include "IZelBase.h"

// The version number that every writer of a locally made .fgx file (palettes, menus, user
// screens) passes; such files are never compared with the server's version table.
inline constexpr unsigned int kZelCmprLocalVersion = 0;

class IZelCmpr : public IZelBase {
public:
    // Deflates bytes into a zlib stream; *out is allocated with new[] and freed by the caller
    // with delete[]. Returns the output length, or -1 (then *out is null).
    virtual int Compress(unsigned char** out, int* outLength, const unsigned char* data, int length) = 0;
    // Inflates a zlib stream (a compressed packet body), or gives the XML text of the bytes of an
    // .fgx file; *out as for Compress, with a NUL after the output. Returns the output length, or -1.
    virtual int Decompress(unsigned char** out, int* outLength, const unsigned char* data, int length) = 0;
    // Unpacks a gzip file into outputPath; non-zero on success. On failure an existing output
    // file is left as it was.
    virtual int DecompressFile(const char* outputPath, const char* inputPath) = 0;
    // Writes the .fgx form of an XML file with the given version number; non-zero on success.
    // The flag is not used. On failure an existing .fgx file is left as it was.
    virtual int EncodeFile(const char* fgxPath, const char* xmlPath, unsigned int number, int flag) = 0;
    // The XML text of an .fgx file, or of a plain XML file, in a buffer allocated with new[],
    // followed by NUL bytes enough to end it as UTF-8 or as UTF-16 text; null when the file is
    // missing, corrupt or not XML.
    virtual char* DecodeFile(const char* path) = 0;
    // Writes XML text held in memory as an .fgx file with the given version number; non-zero on
    // success, as EncodeFile.
    virtual int CompressBufferToFile(const char* fgxPath, const unsigned char* data, int length,
                                     unsigned int number) = 0;
};

extern "C" {
IZelCmpr* CreateZelCmpr();
void DestroyZelCmpr(IZelCmpr* codec);
}
