#pragma once
// What every export shares: the process-wide marks, the toolkit's own buffers and the delivery
// of a produced byte string (a toolkit buffer, or the caller's byte array in byte-array mode).

#include "Ulmar32.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

typedef struct asn1_string_st ASN1_BIT_STRING;

namespace ulmar {

struct FrameState {
    bool vbMode = false;
    // 0 once the PKCS#11 provider started; 1 before any attempt, else the failed start's value.
    long startedMark = 1;
    bool seeded = false;
    bool algorithmsLoaded = false;
};
FrameState& State();

// Toolkit buffers: what CR_FreeMem releases. Zero-filled; null when out of memory.
unsigned char* AllocBuffer(size_t length);
void FreeBuffer(void* buffer);
// Wipes the bytes first: for buffers that held keys or signed data.
void WipeAndFree(void* buffer, size_t length);
struct BufferFree {
    void operator()(unsigned char* buffer) const { FreeBuffer(buffer); }
};
using Buffer = std::unique_ptr<unsigned char, BufferFree>;

// Byte-array mode off for an export's inner steps, back on for the caller's outputs.
class PlainBuffers {
public:
    PlainBuffers() : m_vbMode(State().vbMode) { State().vbMode = false; }
    ~PlainBuffers() { State().vbMode = m_vbMode; }
    PlainBuffers(const PlainBuffers&) = delete;
    PlainBuffers& operator=(const PlainBuffers&) = delete;

private:
    bool m_vbMode;
};

// The first step of an export that produces a byte string: null buffer, zero length (the
// buffer out-parameter is left alone in byte-array mode, where it names the caller's array).
void ClearOutputs(unsigned char** buffer, int* length);
// A new toolkit buffer holding a copy of the bytes; null when out of memory.
Buffer CopyToBuffer(const unsigned char* bytes, size_t length);
// Hands `buffer` of `length` bytes to the caller's out-parameters, taking ownership.
void Deliver(unsigned char** out, int* lengthOut, Buffer buffer, int length);

// One output pair of an export and the bytes it is to receive (nothing when they are empty).
struct Output {
    unsigned char** buffer;
    int* length;
    const std::vector<unsigned char>* bytes;
};
// Every non-empty output or none: the buffers are all made before any is handed over. 0, or 31
// when one cannot be made.
int DeliverAll(std::initializer_list<Output> outputs);

// The byte-array delivery step: fills (creating or re-dimensioning) the array at
// `arrayAddress`, then wipes and releases `buffer` in every case. Returns 0.
int CopyToByteArray(SAFEARRAY** arrayAddress, unsigned char* buffer, int length);
// Key-usage style bit numbers (bit 0 = the first, most significant bit of the string).
void MaskToBitString(ASN1_BIT_STRING* bitString, unsigned int mask);
unsigned int BitStringToMask(const ASN1_BIT_STRING* bitString);

} // namespace ulmar
