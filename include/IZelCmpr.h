#pragma once
// The codec module "ZelCmpr": .fgx files to XML text and back, packet bodies, downloaded .gz
// files. Loaded by name from Bin; made by CreateZelCmpr and given back through DestroyZelCmpr.

#include "IZelBase.h"

class IZelCmpr : public IZelBase {
public:
    // Deflates bytes; *out is allocated with new[] and freed by the caller with delete[].
    // Returns the output length, or -1.
    virtual int Compress(unsigned char** out, int* outLength, const unsigned char* data, int length) = 0;
    // Inflates a compressed packet body, or gives the XML text of the bytes of an .fgx file;
    // *out as for Compress. Returns the output length, or -1.
    virtual int Decompress(unsigned char** out, int* outLength, const unsigned char* data, int length) = 0;
    // Unpacks a gzip file into outputPath; non-zero on success.
    virtual int DecompressFile(const char* outputPath, const char* inputPath) = 0;
    // Writes the .fgx form of an XML file with the given version number; non-zero on success.
    virtual int EncodeFile(const char* fgxPath, const char* xmlPath, unsigned int number, int flag) = 0;
    // The XML text of an .fgx file (or of a plain XML file) as a NUL-terminated buffer allocated
    // with new[] (UTF-8, or UTF-16 after a byte-order mark), or null.
    virtual char* DecodeFile(const char* path) = 0;
};

extern "C" {
IZelCmpr* CreateZelCmpr();
void DestroyZelCmpr(IZelCmpr* codec);
}
