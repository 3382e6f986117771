// The library's exports: each a card transaction over the layers below.

#include "CardFiles.h"
#include "CardLink.h"
#include "Status.h"
#include "Transaction.h"

#include <cstdio>
#include <cstring>

using namespace cardlink;

namespace {

Slot At(unsigned char* base, size_t offset, size_t width) { return {base + offset, width}; }

// The key record's fields: offset and width, in the order of the files' records.
struct Field {
    size_t offset, width;
};
constexpr Field kPartyFields[] = {{0, 1}, {1, 32}, {34, 4}};                                   // EF 0006
constexpr Field kKeyFields[] = {{39, 14}, {54, 2}, {57, 2}, {60, 64}, {125, 64}, {190, 6}};     // EF 0007 / 0008
constexpr Field kPrimeFields[] = {{197, 64}, {262, 64}, {327, 64}, {392, 64}, {457, 64}};      // EF 0009 / 000A

template <size_t N> Slot FieldSlot(unsigned char* base, const Field (&fields)[N], int tag, int first = 1) {
    const int i = tag - first;
    if (i < 0 || i >= static_cast<int>(N))
        return {};
    return At(base, fields[i].offset, fields[i].width);
}

template <size_t N> std::vector<Bytes> FieldBytes(const unsigned char* base, const Field (&fields)[N]) {
    std::vector<Bytes> out;
    for (const Field& f : fields)
        out.emplace_back(base + f.offset, base + f.offset + f.width);
    return out;
}

} // namespace

extern "C" {

int ReadFiscCardInfo(FiscCardInfo* info, const char* pin, const char* port) {
    return RunTransaction(port, [&](SerialPort& link) -> int {
        if (const int rc = CommonStart(link, pin, true); rc != kOk)
            return rc;
        if (!info)
            return kOk;
        std::memset(info, 0, sizeof *info);
        unsigned char* b = info->bytes;
        const FileSpec files[] = {
            {"E0001", -11, -12, 9, [b](int t) {
                 return t == 1 ? At(b, 0, 9) : t == 2 ? At(b, 9, 1)
                      : (t >= 3 && t <= 9) ? At(b, 10 + 65 * static_cast<size_t>(t - 3), 65) : Slot{}; }},
            {"E0002", -21, -22, 3, [b](int t) {
                 return t == 1 ? At(b, 465, 15) : t == 2 ? At(b, 480, 5) : t == 3 ? At(b, 485, 15) : Slot{}; }},
            {"E0003", -31, -32, 9, [b](int t) {
                 return t == 1 ? At(b, 500, 3) : (t >= 2 && t <= 7) ? At(b, 503 + 65 * static_cast<size_t>(t - 2), 65)
                      : t == 8 ? At(b, 893, 1) : t == 9 ? At(b, 894, 21) : Slot{}; }},
        };
        for (const FileSpec& f : files)
            if (const int rc = ReadFileRecords(link, f); rc != kOk)
                return rc;
        if (const int rc = Expect9000(link, 1, "E0004", 0, -41); rc != kOk)
            return rc;
        ApduResponse r;
        if (const int rc = Expect9000(link, 2, "R001", 8, -42, &r); rc != kOk)
            return rc;
        if (r.data.size() >= 2)
            std::memcpy(b + 915, r.data.data() + 2, std::min<size_t>({r.data[1], r.data.size() - 2, 17}));
        return kOk;
    });
}

int ReadFiscCardKey(CardKeyRecord* keyA, CardKeyRecord* keyB, const char* pin, const char* port) {
    return RunTransaction(port, [&](SerialPort& link) -> int {
        if (const int rc = CommonStart(link, pin, true); rc != kOk)
            return rc;
        if (!keyA || !keyB)
            return kOk;
        std::memset(keyA, 0, sizeof *keyA);
        std::memset(keyB, 0, sizeof *keyB);
        unsigned char* a = keyA->bytes;
        unsigned char* k = keyB->bytes;
        const FileSpec files[] = {
            {"E0006", -11, -12, 6, [a, k](int t) { return t <= 3 ? FieldSlot(a, kPartyFields, t) : FieldSlot(k, kPartyFields, t, 4); }},
            {"E0007", -21, -22, 6, [a](int t) { return FieldSlot(a, kKeyFields, t); }},
            {"E0009", -31, -32, 5, [a](int t) { return FieldSlot(a, kPrimeFields, t); }},
            {"E0008", -21, -22, 6, [k](int t) { return FieldSlot(k, kKeyFields, t); }},
            {"E000A", -31, -32, 5, [k](int t) { return FieldSlot(k, kPrimeFields, t); }},
        };
        for (const FileSpec& f : files)
            if (const int rc = ReadFileRecords(link, f); rc != kOk)
                return rc;
        return kOk;
    });
}

int WriteFiscCardKey(const CardKeyRecord* keyA, const CardKeyRecord* keyB, const char* pin, const char* port) {
    return RunTransaction(port, [&](SerialPort& link) -> int {
        if (const int rc = CommonStart(link, pin, true); rc != kOk)
            return rc;
        if (!keyA || !keyB)
            return kOk;
        std::vector<Bytes> parties = FieldBytes(keyA->bytes, kPartyFields);
        for (Bytes& f : FieldBytes(keyB->bytes, kPartyFields))
            parties.push_back(std::move(f));
        int rc = WriteFileRecords(link, "E0006", -11, -12, parties);
        if (rc == kOk)
            rc = WriteFileRecords(link, "E0007", -21, -22, FieldBytes(keyA->bytes, kKeyFields));
        if (rc == kOk)
            rc = WriteFileRecords(link, "E0009", -31, -32, FieldBytes(keyA->bytes, kPrimeFields));
        if (rc == kOk)
            rc = WriteFileRecords(link, "E0008", -21, -22, FieldBytes(keyB->bytes, kKeyFields));
        if (rc == kOk)
            rc = WriteFileRecords(link, "E000A", -31, -32, FieldBytes(keyB->bytes, kPrimeFields));
        return rc;
    });
}

int ChangeCardPin(const char* oldPin, const char* newPin, const char* port) {
    return RunTransaction(port, [&](SerialPort& link) -> int {
        if (const int rc = CommonStart(link, oldPin, false); rc != kOk)
            return rc;
        return Expect9000(link, 17, "R01" + PinBlockText(newPin ? newPin : ""), 0, -92);
    });
}

int GenRandom(unsigned char* out, const char* port) {
    return RunTransaction(port, [&](SerialPort& link) -> int {
        ApduResponse r;
        if (const int rc = Expect9000(link, 7, "", 8, -90, &r); rc != kOk)
            return rc;
        if (r.data.size() != 8)
            return static_cast<int>(-90);
        if (out)
            std::memcpy(out, r.data.data(), 8);
        return kOk;
    });
}

int ApiREMOVEcard(int polls) {
    Session& s = TheSession();
    if (!s.port.IsOpen())
        if (const int rc = s.port.Open(s.portName); rc != kOk)
            return rc;
    if (const int rc = PowerOff(s.port); rc != kOk)
        return rc;
    return WaitForCard(s.port, false, polls < 0 ? 9999999 : polls + 1);
}

void HEXDUMP(const char* label, const unsigned char* bytes, int count) {
    std::fputs(label ? label : "", stderr);
    const int n = count < 0 ? -count : count;
    for (int i = 0; bytes && i < n; ++i)
        std::fprintf(stderr, "%02x ", bytes[i]);
    if (count > 0)
        std::fputc('\n', stderr);
}

void CHARDUMP(const char* label, const unsigned char* bytes, int count) {
    std::fputs(label ? label : "", stderr);
    const int n = count < 0 ? -count : count;
    for (int i = 0; bytes && i < n; ++i) {
        if (bytes[i] >= 32 && bytes[i] <= 125)
            std::fputc(bytes[i], stderr);
        else
            std::fprintf(stderr, "~%02x", bytes[i]);
    }
    if (count > 0)
        std::fputc('\n', stderr);
}

} // extern "C"
