/*
 * Converts between fixed-size text records and DER name structures, and sets algorithm identifiers
 * and times. Plain names pass through SetText and CopyText, BMP names through LocalToBmp and
 * BmpToLocal. The functions keep no state of their own. The fill functions change their target
 * member by member, so a failure part way leaves the earlier members already replaced.
 */
#include "Fill.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <utility>

namespace ulmar::der {
namespace {

// N comes from the array itself, so strnlen stops at the end of the field even when the text fills
// it without a zero byte. ASN1_STRING_set copies the bytes, so the record may go away afterwards.
template <size_t N> bool SetText(Str& member, const char (&field)[N]) {
    if (!member)
        member = NewStr(Kind::Printable);
    return member && ASN1_STRING_set(member.get(), field, static_cast<int>(strnlen(field, N))) == 1;
}

// The limit must be smaller than N, because the closing zero byte may be written at field[limit].
// With a limit of 2, "ABC" gives "AB" and the zero goes to field[2].
template <size_t N> void CopyText(char (&field)[N], const Str& member, size_t limit) {
    size_t length = 0;
    // An empty string may hold no data at all: nothing to copy then.
    if (member && ASN1_STRING_length(member.get()) > 0) {
        const auto* data = reinterpret_cast<const char*>(ASN1_STRING_get0_data(member.get()));
        // ASN.1 string data need not end in a zero byte, so the search is bounded by the string's
        // own length as well as by the limit. A zero byte inside the data ends the text early.
        length = strnlen(data, std::min<size_t>(static_cast<size_t>(ASN1_STRING_length(member.get())), limit));
        std::memcpy(field, data, length);
    }
    field[length] = '\0';
}

// Does no checking of its own: callers run AllDigits over the same characters first. "09" gives 0,
// then 0 * 10 + 9 = 9.
int Digits(const char* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

bool AllDigits(const char* text, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// The type already in the string decides the form, so the caller's choice of GeneralizedTime or
// UTCTime survives.
bool SetTime(ASN1_TIME* time, std::time_t when) {
    if (ASN1_STRING_type(time) == V_ASN1_GENERALIZEDTIME)
        return ASN1_GENERALIZEDTIME_set(time, when) != nullptr;
    return ASN1_UTCTIME_set(time, when) != nullptr;
}

} // namespace

int FillDirName(DirName* name, const NameRecord* record) {
    if (!name || !record)
        return 0;
    // The && chain stops at the first member that cannot be set.
    return SetText(name->countryName, record->country) && SetText(name->organizationName, record->organisation) &&
           SetText(name->organizationalUnitName, record->unit) && SetText(name->commonName, record->commonName);
}

int DirNameToRecord(const DirName* name, NameRecord* record) {
    if (!name || !record)
        return 0;
    CopyText(record->country, name->countryName, 2);
    CopyText(record->organisation, name->organizationName, 64);
    CopyText(record->unit, name->organizationalUnitName, 64);
    CopyText(record->commonName, name->commonName, 64);
    return 1;
}

int FillDirNameBmp(DirNameBmp* name, const NameBmpRecord* record) {
    if (!name || !record)
        return 0;
    const std::pair<Str*, const char*> fields[] = {{&name->organizationName, record->organisation},
                                                   {&name->organizationalUnitName, record->unit},
                                                   {&name->commonName, record->commonName}};
    for (const auto& [member, text] : fields) {
        // The three text fields have the same size, so the size of one bounds them all. An empty
        // text skips its member, which keeps whatever it held before.
        const int length = static_cast<int>(strnlen(text, sizeof record->unit));
        if (length == 0)
            continue;
        // Built aside and moved in only after the conversion succeeded, so a failure leaves the
        // current member untouched.
        Str bmp = NewStr(Kind::Bmp);
        if (!bmp || !LocalToBmp(bmp.get(), text, length))
            return 0;
        *member = std::move(bmp);
    }
    return 1;
}

int CopyNameTexts(const DirNameBmp* name, NameBmpRecord* record) {
    if (!name || !record)
        return 0;
    const std::pair<const Str*, char*> fields[] = {{&name->organizationName, record->organisation},
                                                   {&name->organizationalUnitName, record->unit},
                                                   {&name->commonName, record->commonName}};
    for (const auto& [member, field] : fields)
        if (*member)
            BmpToLocal(member->get(), field, 64);
    return 1;
}

int SetAlgorithm(X509_ALGOR* algorithm, int nid) {
    ASN1_OBJECT* object = OBJ_nid2obj(nid);
    // OBJ_nid2obj returns a real object for NID_undef, so the null test alone would let that
    // number through.
    if (!algorithm || !object || nid == NID_undef)
        return 0;
    return X509_ALGOR_set0(algorithm, object, V_ASN1_NULL, nullptr);
}

int SetTimeFromText(ASN1_TIME* time, const char* text) {
    if (!time)
        return 0;
    const int type = ASN1_STRING_type(time);
    // A string of any other type is left alone and reported as success.
    if (type != V_ASN1_GENERALIZEDTIME && type != V_ASN1_UTCTIME)
        return 1;
    const size_t length = text ? std::strlen(text) : 0;
    // A null text counts as length 0 and so means now. Beyond this point at least 14 characters
    // exist, which makes the reads at text + 12 below stay inside the text.
    if (length < 14)
        return SetTime(time, std::time(nullptr)) ? 1 : 0;
    if (text[length - 1] == 'Z') {
        // An invalid text leaves the time as it was, as designed.
        if (type == V_ASN1_GENERALIZEDTIME)
            ASN1_GENERALIZEDTIME_set_string(time, text);
        else
            ASN1_UTCTIME_set_string(time, text);
        return 1;
    }
    if (!AllDigits(text, 12))
        return 0;
    // For "20240315093000" this gives tm_year 124, tm_mon 2, tm_mday 15, tm_hour 9, tm_min 30 and
    // tm_sec 0.
    std::tm local{};
    local.tm_year = Digits(text, 4) - 1900;
    local.tm_mon = Digits(text + 4, 2) - 1;
    local.tm_mday = Digits(text + 6, 2);
    local.tm_hour = Digits(text + 8, 2);
    local.tm_min = Digits(text + 10, 2);
    // Seconds count only when both characters are digits: "202403150930+8" passes the 12-digit
    // check and gets 0 seconds.
    local.tm_sec = AllDigits(text + 12, 2) ? Digits(text + 12, 2) : 0;
    // A negative value makes mktime work out for itself whether daylight saving time applies.
    local.tm_isdst = -1;
    if (local.tm_mon < 0 || local.tm_mon > 11)
        return 0;
    const std::time_t when = std::mktime(&local);
    if (when == static_cast<std::time_t>(-1))
        return 0;
    return SetTime(time, when) ? 1 : 0;
}

} // namespace ulmar::der
