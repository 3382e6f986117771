#pragma once
// The module's object behind IZelCrypto.

#include "BodyCipher.h"
#include "IZelCrypto.h"

class CZelCrypto final : public IZelCrypto {
public:
    bool IsReady() const { return m_cipher.IsReady(); }

    int DeriveSessionKey(const uint8_t* seed, int seedLength, uint8_t** key, int* keyLength, uint8_t** companion,
                         int* companionLength) override;
    int Encrypt(const uint8_t* data, int length, uint8_t** out, int* outLength, const uint8_t* key) override;
    int Decrypt(const uint8_t* data, int length, uint8_t** out, int* outLength, const uint8_t* key) override;
    int GenerateKeyPair(uint8_t** publicKey, int* publicLength, uint8_t** privateKey, int* privateLength) override;
    int EncryptKey(const uint8_t* key, int keyLength, const uint8_t* publicKey, int publicLength, uint8_t** out,
                   int* outLength) override;
    int DecryptKey(const uint8_t* data, int length, const uint8_t* privateKey, int privateLength, uint8_t** key,
                   int* keyLength) override;
    void FreeBuffer(uint8_t* buffer) override;
    int GetErrorCode() override { return m_nError; }
    int SealWithData(const uint8_t* data, int length, const uint8_t* additional, int additionalLength, uint8_t** out,
                     int* outLength, const uint8_t* key) override;
    int OpenWithData(const uint8_t* data, int length, const uint8_t* additional, int additionalLength, uint8_t** out,
                     int* outLength, const uint8_t* key) override;

private:
    int Seal(const uint8_t* data, int length, CBodyCipher::Additional additional, uint8_t** out, int* outLength,
             const uint8_t* key);
    int Open(const uint8_t* data, int length, CBodyCipher::Additional additional, bool inOrder, uint8_t** out,
             int* outLength, const uint8_t* key);
    // Keeps the code of a failed call and answers failValue.
    int Fail(int error, int failValue);

    CBodyCipher m_cipher;
    int m_nError = ZELCRYPTO_OK;
};
