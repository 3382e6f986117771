#pragma once
// DES and triple DES (TDEA, encrypt-decrypt-encrypt) in CBC mode from an all-zero IV, as the
// saved certificate passwords were protected: PKCS#5 padding on the way in, and on the way
// out the last byte of the last block decides how much of it to drop, without checking the
// other pad bytes (stored texts rely on that leniency). One object per run.

#include "ZelCertProps/ByteBuffer.h"

class CDesCipher {
public:
    // CryptoAPI algorithm identifiers.
    static constexpr int kDes = 0x6601;
    static constexpr int kTdea3 = 0x6603;
    static constexpr int kTdea2 = 0x6609;

    // kDes, kTdea3 and kTdea2 are taken (0); any other value selects DES and gives 1.
    int SetAlgorithm(int algorithm);
    // CBC is the only mode there is, whatever is asked for.
    void SetMode(int) {}
    // Keeps a copy of the key: DES reads 8 bytes, two-key TDEA 16, three-key TDEA 24.
    void SetKey(const void* bytes, int32_t count);

    // The result is in Output(). False for null bytes, a count of 0, or a key shorter than the
    // algorithm reads.
    bool Encrypt(const void* bytes, int32_t count);
    bool Decrypt(const void* bytes, int32_t count);
    const CByteBuffer& Output() const { return m_output; }

private:
    bool Run(const unsigned char* in, size_t length, bool encrypt);

    int m_algorithm = kDes;
    CByteBuffer m_key;
    CByteBuffer m_output;
};
