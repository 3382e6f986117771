#include "Frame.h"

#include <openssl/asn1.h>
#include <openssl/crypto.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace ulmar {

FrameState& State() {
    static FrameState state;
    return state;
}

unsigned char* AllocBuffer(size_t length) {
    return static_cast<unsigned char*>(std::calloc(length ? length : 1, 1));
}

void FreeBuffer(void* buffer) { std::free(buffer); }

void WipeAndFree(void* buffer, size_t length) {
    if (buffer)
        OPENSSL_cleanse(buffer, length);
    std::free(buffer);
}

void ClearOutputs(unsigned char** buffer, int* length) {
    if (buffer && !State().vbMode)
        *buffer = nullptr;
    if (length)
        *length = 0;
}

Buffer CopyToBuffer(const unsigned char* bytes, size_t length) {
    Buffer buffer(AllocBuffer(length));
    if (buffer && length)
        std::memcpy(buffer.get(), bytes, length);
    return buffer;
}

void Deliver(unsigned char** out, int* lengthOut, Buffer buffer, int length) {
    *lengthOut = length;
    if (State().vbMode)
        CopyToByteArray(reinterpret_cast<SAFEARRAY**>(out), buffer.release(), length);
    else
        *out = buffer.release();
}

int DeliverAll(std::initializer_list<Output> outputs) {
    std::vector<Buffer> made;
    for (const Output& output : outputs) {
        made.emplace_back(output.bytes->empty() ? nullptr : CopyToBuffer(output.bytes->data(), output.bytes->size()));
        if (!output.bytes->empty() && !made.back())
            return ULMAR_ERR_MEMORY;
    }
    size_t i = 0;
    for (const Output& output : outputs) {
        if (made[i])
            Deliver(output.buffer, output.length, std::move(made[i]), static_cast<int>(output.bytes->size()));
        ++i;
    }
    return ULMAR_OK;
}

int CopyToByteArray(SAFEARRAY** arrayAddress, unsigned char* buffer, int length) {
    if (arrayAddress && buffer && length > 0) {
        SAFEARRAY* array = *arrayAddress;
        const auto count = static_cast<uint32_t>(length);
        if (array) {
            if (VbArrayRedim(array, array->rgsabound[0].lLbound, count) != 0)
                array = nullptr;
        } else if ((array = VbArrayCreate(0, count))) {
            *arrayAddress = array;
        }
        if (array) {
            ++array->cLocks;
            std::memcpy(array->pvData, buffer, count);
            --array->cLocks;
        }
    }
    // The bytes may be a key: nothing of them stays behind in freed memory.
    WipeAndFree(buffer, buffer && length > 0 ? static_cast<size_t>(length) : 0);
    return 0;
}

void MaskToBitString(ASN1_BIT_STRING* bitString, unsigned int mask) {
    if (!bitString)
        return;
    for (int bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit))
            ASN1_BIT_STRING_set_bit(bitString, bit, 1);
}

unsigned int BitStringToMask(const ASN1_BIT_STRING* bitString) {
    unsigned int mask = 0;
    if (!bitString)
        return 0;
    for (int bit = 0; bit < 32 && bit < ASN1_STRING_length(bitString) * 8; ++bit)
        if (ASN1_BIT_STRING_get_bit(bitString, bit))
            mask |= 1u << bit;
    return mask;
}

} // namespace ulmar
