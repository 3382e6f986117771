// Certificates and CRLs from anywhere as the toolkit's records: a status of the toolkit, texts
// ended within their fields, one callback per counted entry.

#include "FuzzSupport.h"
#include "Ulmar32.h"

#include <cstring>
#include <vector>

namespace {

bool Ended(const char* field, size_t width) { return std::memchr(field, 0, width) != nullptr; }

int Count(unsigned char*, unsigned char* serial, char* date, void* userArg) {
    FUZZ_CHECK(serial && Ended(date, 20));
    ++*static_cast<int*>(userArg);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> input(data, data + size);
    const int length = static_cast<int>(input.size());
    CertInfo info;
    const int parsed = CR_ParseCert(input.data(), length, &info);
    FUZZ_CHECK(parsed == ULMAR_OK || parsed == ULMAR_ERR_DECODE || parsed == ULMAR_ERR_ARGUMENT);
    if (parsed == ULMAR_OK) {
        for (const NameRecord* name : {&info.issuer, &info.subject, &info.authorityIssuer})
            FUZZ_CHECK(Ended(name->text, sizeof name->text) && Ended(name->commonName, sizeof name->commonName));
        FUZZ_CHECK(Ended(info.notBefore, 20) && Ended(info.notAfter, 20) && Ended(info.subjectBmp.commonName, 68));
        FUZZ_CHECK(info.publicKey && info.publicKeyLength > 0);
        CR_FreeMem(info.publicKey);
    }

    char latest[16];
    int count = -1, calls = 0;
    const int crl = CR_ParseCrl(input.data(), length, nullptr, Count, &calls, latest, &count);
    FUZZ_CHECK(crl == ULMAR_OK || crl == ULMAR_ERR_DECODE || crl == ULMAR_ERR_ARGUMENT);
    FUZZ_CHECK(crl == ULMAR_ERR_ARGUMENT || count == calls);
    if (crl == ULMAR_OK) {
        FUZZ_CHECK(Ended(latest, sizeof latest));
        NameRecord issuer{};
        unsigned char* entries = nullptr;
        int found = -1;
        FUZZ_CHECK(CR_ParseCrl2(input.data(), length, &issuer, &entries, latest, &found) == ULMAR_OK);
        FUZZ_CHECK(found >= 0 && found <= count && (found == 0) == (entries == nullptr));
        CR_FreeMem(entries);
    }
    return 0;
}
