// The readers of the toolkit's own files on any bytes: the user's certificate file, the
// user-id file under the PIN "1234" (and re-protected under another PIN), and the merge of two
// certificate and two CRL files (four pieces of the input).

#include "FuzzSupport.h"
#include "Ulmar32.h"

#include <openssl/x509.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

bool Ended(const char* field, size_t width) { return std::memchr(field, 0, width) != nullptr; }

bool IsCertificate(const unsigned char* der, int length) {
    const unsigned char* cursor = der;
    X509* cert = d2i_X509(nullptr, &cursor, length);
    X509_free(cert);
    return cert && cursor == der + length;
}

void ReadCertFile(const Bytes& input) {
    unsigned char *signature = nullptr, *encryption = nullptr;
    int signatureLength = -1, encryptionLength = -1;
    const int s = CR_ParseCertFile(input.data(), static_cast<int>(input.size()), &signature, &signatureLength,
                                   &encryption, &encryptionLength);
    FUZZ_CHECK(s == ULMAR_OK || s == ULMAR_ERR_ARGUMENT || s == ULMAR_ERR_DECODE);
    FUZZ_CHECK((signature == nullptr) == (signatureLength == 0) && (encryption == nullptr) == (encryptionLength == 0));
    FUZZ_CHECK(!signature || IsCertificate(signature, signatureLength));
    FUZZ_CHECK(!encryption || IsCertificate(encryption, encryptionLength));
    CR_FreeMem(signature);
    CR_FreeMem(encryption);
}

// The record read with `pin`, keys as bytes; the status in `status`.
struct ReadRecord {
    int status = -1;
    UserIdRecord record{};
    Bytes keys[2];
};

ReadRecord ReadUserId(const char* pin, const Bytes& file) {
    ReadRecord read;
    std::memset(&read.record, 0x5A, sizeof read.record);
    read.status = CR_ParseUserIdFile(pin, file.data(), static_cast<int>(file.size()), &read.record);
    const int s = read.status;
    FUZZ_CHECK(s == ULMAR_OK || s == ULMAR_ERR_ARGUMENT || s == ULMAR_ERR_DECODE || s == ULMAR_ERR_PIN ||
               s == ULMAR_ERR_DECRYPT);
    UserKeySlot* slots[] = {&read.record.signatureKey, &read.record.encryptionKey};
    for (int i = 0; i < 2; ++i) {
        UserKeySlot& slot = *slots[i];
        FUZZ_CHECK((slot.privateKey == nullptr) == (slot.privateKeyLength == 0));
        FUZZ_CHECK(s == ULMAR_OK || !slot.privateKey);
        if (slot.privateKey) {
            const unsigned char* cursor = slot.privateKey;
            EVP_PKEY* key = d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &cursor, slot.privateKeyLength);
            FUZZ_CHECK(key != nullptr);
            EVP_PKEY_free(key);
            read.keys[i].assign(slot.privateKey, slot.privateKey + slot.privateKeyLength);
            CR_FreeMem(slot.privateKey);
            slot.privateKey = nullptr;
        }
        FUZZ_CHECK(Ended(slot.label, sizeof slot.label) && Ended(slot.time, sizeof slot.time));
    }
    const UserIdRecord& r = read.record;
    FUZZ_CHECK(Ended(r.userId, sizeof r.userId) && Ended(r.stampTime, sizeof r.stampTime) &&
               Ended(r.subject.commonName, sizeof r.subject.commonName) &&
               Ended(r.subjectBmp.commonName, sizeof r.subjectBmp.commonName));
    return read;
}

void ReadUserIdFile(const Bytes& input) {
    const ReadRecord read = ReadUserId("1234", input);
    if (read.status != ULMAR_OK) {
        const UserIdRecord cleared{};
        FUZZ_CHECK(std::memcmp(&read.record, &cleared, sizeof cleared) == 0);
    }
    unsigned char* changed = nullptr;
    int changedLength = -1;
    const int c =
        CR_ChangeUserIdPin(input.data(), static_cast<int>(input.size()), "1234", "5678", &changed, &changedLength);
    FUZZ_CHECK((c == ULMAR_OK) == (changed != nullptr));
    if (c == ULMAR_OK) {
        // The same record under the new PIN.
        FUZZ_CHECK(read.status == ULMAR_OK);
        const ReadRecord again = ReadUserId("5678", Bytes(changed, changed + changedLength));
        FUZZ_CHECK(again.status == ULMAR_OK);
        FUZZ_CHECK(std::memcmp(&again.record, &read.record, sizeof read.record) == 0);
        FUZZ_CHECK(again.keys[0] == read.keys[0] && again.keys[1] == read.keys[1]);
    }
    CR_FreeMem(changed);
}

void MergeFiles(const uint8_t* data, size_t size) {
    fuzz::Pieces pieces(data, size);
    std::string files[4];
    for (std::string& file : files)
        file = std::string(pieces.Next());
    const auto bytes = [](const std::string& file) { return reinterpret_cast<const unsigned char*>(file.data()); };
    NameRecord subjects[2];
    unsigned char *certs = nullptr, *crls = nullptr;
    int certsLength = -1, crlsLength = -1;
    const int s = CR_ParseCertCrlFile2(bytes(files[0]), static_cast<int>(files[0].size()), bytes(files[1]),
                                       static_cast<int>(files[1].size()), bytes(files[2]),
                                       static_cast<int>(files[2].size()), bytes(files[3]),
                                       static_cast<int>(files[3].size()), &subjects[0], &subjects[1], &certs,
                                       &certsLength, &crls, &crlsLength);
    FUZZ_CHECK(s == ULMAR_OK);
    FUZZ_CHECK((certs == nullptr) == (certsLength == 0) && crls && crlsLength >= 2 && crls[0] == 0x30);
    for (const NameRecord& subject : subjects)
        FUZZ_CHECK(Ended(subject.commonName, sizeof subject.commonName) && Ended(subject.country, sizeof subject.country));
    CR_FreeMem(certs);
    CR_FreeMem(crls);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes input(data, data + size);
    ReadCertFile(input);
    ReadUserIdFile(input);
    MergeFiles(data, size);
    return 0;
}
