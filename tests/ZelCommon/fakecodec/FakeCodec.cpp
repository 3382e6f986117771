#include "IZelCmpr.h"
#include "ZelExport.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class CFakeCodec : public IZelCmpr {
public:
    int Compress(unsigned char**, int*, const unsigned char*, int) override { return -1; }
    int Decompress(unsigned char**, int*, const unsigned char*, int) override { return -1; }
    int DecompressFile(const char*, const char*) override { return 0; }
    int EncodeFile(const char*, const char*, unsigned int, int) override { return 0; }
    char* DecodeFile(const char* path) override {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return nullptr;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        char* buffer = new char[bytes.size() + 2];
        std::memcpy(buffer, bytes.data(), bytes.size());
        buffer[bytes.size()] = buffer[bytes.size() + 1] = 0;
        return buffer;
    }
    int CompressBufferToFile(const char*, const unsigned char*, int, unsigned int) override { return 0; }
};

}  // namespace

extern "C" {
ZEL_EXPORT IZelCmpr* CreateZelCmpr() { return new CFakeCodec; }
ZEL_EXPORT void DestroyZelCmpr(IZelCmpr* codec) { delete codec; }
}
