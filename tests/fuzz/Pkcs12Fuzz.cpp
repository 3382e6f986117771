// PKCS#12 files from anywhere, read with the PIN "1234": a status of the reader, each part
// produced whole or not at all, and a file re-protected under another PIN reads back the same.
// An input that decodes is also read with its MAC made anew, so that changed contents get past
// the integrity check to the bags.

#include "FuzzSupport.h"
#include "Ulmar32.h"

#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

struct Parts {
    int status = -1;
    Bytes parts[4];
};

Parts Read(const char* pin, const Bytes& file) {
    unsigned char* buffers[4] = {};
    int lengths[4] = {-1, -1, -1, -1};
    Parts read;
    read.status = CR_ParseP12File(pin, file.data(), static_cast<int>(file.size()), &buffers[0], &lengths[0],
                                  &buffers[1], &lengths[1], &buffers[2], &lengths[2], &buffers[3], &lengths[3]);
    for (int i = 0; i < 4; ++i) {
        FUZZ_CHECK(lengths[i] >= 0 && (buffers[i] == nullptr) == (lengths[i] == 0));
        FUZZ_CHECK(read.status == ULMAR_OK || !buffers[i]);
        if (buffers[i])
            read.parts[i].assign(buffers[i], buffers[i] + lengths[i]);
        CR_FreeMem(buffers[i]);
    }
    return read;
}

template <class T> bool Decodes(const Bytes& bytes, T* (*d2i)(T**, const unsigned char**, long), void (*release)(T*)) {
    const unsigned char* cursor = bytes.data();
    T* item = d2i(nullptr, &cursor, static_cast<long>(bytes.size()));
    const bool whole = item && cursor == bytes.data() + bytes.size();
    release(item);
    return whole;
}

EVP_PKEY* D2iRsaKey(EVP_PKEY** key, const unsigned char** in, long length) {
    return d2i_PrivateKey(EVP_PKEY_RSA, key, in, length);
}

// The input with a MAC under "1234" (one iteration); empty when it is no PKCS#12 structure.
Bytes WithNewMac(const Bytes& input) {
    const unsigned char* cursor = input.data();
    PKCS12* p12 = d2i_PKCS12(nullptr, &cursor, static_cast<long>(input.size()));
    Bytes out;
    unsigned char* der = nullptr;
    int length = 0;
    if (p12 && PKCS12_set_mac(p12, "1234", -1, nullptr, 0, 1, EVP_sha1()) == 1 && (length = i2d_PKCS12(p12, &der)) > 0)
        out.assign(der, der + length);
    OPENSSL_free(der);
    PKCS12_free(p12);
    return out;
}

void Check(const Bytes& input) {
    const Parts read = Read("1234", input);
    const int s = read.status;
    FUZZ_CHECK(s == ULMAR_OK || s == ULMAR_ERR_ARGUMENT || s == ULMAR_ERR_DECODE || s == ULMAR_ERR_PIN ||
               s == ULMAR_ERR_ENCODE || s == ULMAR_ERR_PKCS12);
    if (s == ULMAR_OK) {
        FUZZ_CHECK(read.parts[0].empty() || Decodes<X509>(read.parts[0], d2i_X509, X509_free));
        FUZZ_CHECK(read.parts[1].empty() || Decodes<EVP_PKEY>(read.parts[1], D2iRsaKey, EVP_PKEY_free));
        for (int list : {2, 3})
            FUZZ_CHECK(read.parts[list].empty() || read.parts[list][0] == 0x30);
    }

    unsigned char* changed = nullptr;
    int changedLength = -1;
    const int c = CR_ChangeP12Pin(input.data(), static_cast<int>(input.size()), "1234", "5678", &changed, &changedLength);
    FUZZ_CHECK((c == ULMAR_OK) == (changed != nullptr));
    if (c == ULMAR_OK) {
        // Only a file that read whole can be re-protected, and then it holds the same parts.
        FUZZ_CHECK(s == ULMAR_OK);
        const Parts again = Read("5678", Bytes(changed, changed + changedLength));
        FUZZ_CHECK(again.status == ULMAR_OK);
        for (int i = 0; i < 4; ++i)
            FUZZ_CHECK(again.parts[i] == read.parts[i]);
    }
    CR_FreeMem(changed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes input(data, data + size);
    Check(input);
    if (const Bytes remade = WithNewMac(input); !remade.empty() && remade != input)
        Check(remade);
    return 0;
}
