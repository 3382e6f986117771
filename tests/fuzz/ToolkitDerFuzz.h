#pragma once
// What the toolkit's DER harnesses share: a decode of the input held in a buffer of exactly its
// size, and the check that whatever decodes encodes again to bytes that decode to the same.

#include "FuzzSupport.h"
#include "Codec/Asn1Types.h"

#include <openssl/err.h>

#include <vector>

namespace fuzz {

template <class R> std::vector<unsigned char> EncodeAll(const R& record) {
    const int length = ulmar::der::Encode(&record, nullptr);
    FUZZ_CHECK(length >= 0);
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    unsigned char* cursor = bytes.data();
    FUZZ_CHECK(ulmar::der::Encode(&record, &cursor) == length);
    FUZZ_CHECK(cursor == bytes.data() + bytes.size());
    return bytes;
}

// Decodes into a record made by `make` (as the toolkit's callers do); a failure leaves the
// cursor where it was, a success moves it within the input.
template <class R, class Make> bool DecodeOnly(const std::vector<unsigned char>& input, Make make, R& record) {
    record = make();
    const unsigned char* cursor = input.data();
    const bool decoded = ulmar::der::DecodeInto(record, &cursor, static_cast<long>(input.size()));
    ERR_clear_error();
    if (!decoded)
        FUZZ_CHECK(cursor == input.data());
    else
        FUZZ_CHECK(cursor > input.data() && cursor <= input.data() + input.size());
    return decoded;
}

// A record that decodes is written (by the side that writes it: `toWriter`), read again and
// must write the same bytes.
template <class R, class Make, class ToWriter>
void DecodeAndRecode(const uint8_t* data, size_t size, Make make, ToWriter toWriter) {
    const std::vector<unsigned char> input(data, data + size);
    R record = make();
    if (!DecodeOnly(input, make, record))
        return;
    toWriter(record);
    const std::vector<unsigned char> once = EncodeAll(record);
    R again = make();
    FUZZ_CHECK(DecodeOnly(once, make, again));
    toWriter(again);
    FUZZ_CHECK(EncodeAll(again) == once);
}

} // namespace fuzz
