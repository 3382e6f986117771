// Stands in for the codec module: records when it is made and given back.
#include "IZelCmpr.h"
#include "ModuleTrace.h"
#include "ZelExport.h"

namespace {

// Does no coding at all: each method returns a fixed result, and the trace gets a line only from
// the exported create and destroy functions, which pair one heap object with one delete.
class CCodecDouble : public IZelCmpr {
public:
    // The comma operator clears *out first and then yields -1; the length is left unwritten, and
    // out must not be null.
    int Compress(unsigned char** out, int*, const unsigned char*, int) override { return *out = nullptr, -1; }
    int Decompress(unsigned char** out, int*, const unsigned char*, int) override {
        return *out = nullptr, -1;
    }
    int DecompressFile(const char*, const char*) override { return 0; }
    int EncodeFile(const char*, const char*, unsigned int, int) override { return 0; }
    char* DecodeFile(const char*) override { return nullptr; }
    int CompressBufferToFile(const char*, const unsigned char*, int, unsigned int) override { return 0; }
};

} // namespace

extern "C" ZEL_EXPORT IZelCmpr* CreateZelCmpr() {
    TraceCall("codec create");
    return new CCodecDouble;
}

extern "C" ZEL_EXPORT void DestroyZelCmpr(IZelCmpr* codec) {
    TraceCall("codec destroy");
    delete codec;
}
