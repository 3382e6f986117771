#pragma once
// Octets for codec tests: written as hexadecimal text, built as TLVs, and structures encoded the
// way their callers do (measure, allocate exactly, write).

#include "Codec/Asn1Types.h"

#include <openssl/asn1.h>
#include <openssl/err.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Octets = std::vector<unsigned char>;

// "30 03 02 01 05" → the bytes.
inline Octets X(const std::string& hex) {
    Octets out;
    int high = -1;
    for (char c : hex) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<unsigned char>(high << 4 | digit));
            high = -1;
        }
    }
    return out;
}

inline std::string HexOf(const Octets& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// A TLV with a definite minimal length (at most 0xFFFF) of the concatenated parts (identifier
// octets given whole).
inline Octets Tlv(const Octets& identifier, std::initializer_list<Octets> parts) {
    Octets content;
    for (const Octets& part : parts)
        content.insert(content.end(), part.begin(), part.end());
    Octets out = identifier;
    if (content.size() < 0x80) {
        out.push_back(static_cast<unsigned char>(content.size()));
    } else if (content.size() < 0x100) {
        out.push_back(0x81);
        out.push_back(static_cast<unsigned char>(content.size()));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<unsigned char>(content.size() >> 8));
        out.push_back(static_cast<unsigned char>(content.size()));
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}
inline Octets Tlv(unsigned char identifier, std::initializer_list<Octets> parts) { return Tlv(Octets{identifier}, parts); }
inline Octets Text(unsigned char identifier, const std::string& text) {
    return Tlv(identifier, {Octets(text.begin(), text.end())});
}
inline Octets Cat(std::initializer_list<Octets> parts) {
    Octets out;
    for (const Octets& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

template <class R> Octets EncodeToBytes(const R& record) {
    const int length = ulmar::der::Encode(&record, nullptr);
    EXPECT_GE(length, 0);
    Octets out(static_cast<size_t>(std::max(length, 0)));
    unsigned char* cursor = out.data();
    EXPECT_EQ(ulmar::der::Encode(&record, &cursor), length);
    EXPECT_EQ(cursor, out.data() + out.size());
    return out;
}

template <class R> std::unique_ptr<R> DecodeBytes(const Octets& bytes) {
    const unsigned char* cursor = bytes.data();
    auto record = ulmar::der::Decode<R>(&cursor, static_cast<long>(bytes.size()));
    if (record)
        EXPECT_EQ(cursor, bytes.data() + bytes.size());
    else
        EXPECT_EQ(cursor, bytes.data()); // a failed decode leaves the cursor
    return record;
}

inline std::string StrText(const ASN1_STRING* s) {
    return s ? std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), static_cast<size_t>(ASN1_STRING_length(s)))
             : std::string("<absent>");
}

// The reason of the last entry that the ASN.1 library recorded, the queue then emptied.
inline int LastAsn1Reason() {
    unsigned long last = 0, code;
    while ((code = ERR_get_error()) != 0)
        if (ERR_GET_LIB(code) == ERR_LIB_ASN1)
            last = code;
    return last ? ERR_GET_REASON(last) : 0;
}
