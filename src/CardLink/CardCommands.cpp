#include "CardCommands.h"

#include "Status.h"

#include <cstdio>

namespace cardlink {

namespace {

using Header = std::array<uint8_t, 4>;

struct Apdu {
    Header header{};
    Bytes data;
    uint8_t le = 0;
};

bool Digits3(const std::string& text, uint8_t& n) {
    if (text.size() != 4 || text.find_first_not_of("0123456789", 1) != std::string::npos)
        return false;
    const int v = std::stoi(text.substr(1));
    if (v > 255)
        return false;
    n = static_cast<uint8_t>(v);
    return true;
}

// The text's first byte as P2 and the rest as data.
int P2AndData(uint8_t ins, const std::string& text, Apdu& apdu) {
    Bytes all;
    if (!HexToBytes(text, all) || all.empty())
        return kBadCommandText;
    apdu.header = {0x00, ins, 0x00, all[0]};
    apdu.data.assign(all.begin() + 1, all.end());
    return kOk;
}

int Build(int type, const std::string& text, uint8_t le, Apdu& apdu) {
    const char letter = text.empty() ? '\0' : text[0];
    auto dataOnly = [&](uint8_t ins, uint8_t p1, uint8_t p2) {
        apdu.header = {0x00, ins, p1, p2};
        return HexToBytes(text, apdu.data) ? kOk : kBadCommandText;
    };
    switch (type) {
    case 1:
        if (letter == 'P') {
            apdu = {{0x00, 0xA4, 0x03, 0x00}, {}, le};
            return kOk;
        }
        if (letter != 'D' && letter != 'E')
            return kBadCommandText;
        apdu.header = {0x00, 0xA4, static_cast<uint8_t>(letter == 'D' ? 0x01 : 0x02), 0x00};
        apdu.le = le;
        return HexToBytes(text.substr(1), apdu.data) ? kOk : kBadCommandText;
    case 2: {
        uint8_t n = 0;
        apdu.le = le;
        switch (letter) {
        case 'A':
            if (!Digits3(text, n))
                return kBadCommandText;
            apdu.header = {0x00, 0xB2, n, 0x05};
            return kOk;
        case 'R':
            if (!Digits3(text, n))
                return kBadCommandText;
            apdu.header = {0x00, 0xB2, n, 0x04};
            return kOk;
        case 'C': apdu.header = {0x00, 0xB2, 0x00, 0x04}; return kOk;
        case 'N': apdu.header = {0x00, 0xB2, 0x00, 0x06}; return kOk;
        case 'P': apdu.header = {0x00, 0xB2, 0x00, 0x07}; return kOk;
        default: return kBadCommandText;
        }
    }
    case 3: return dataOnly(0xD2, 0x00, 0x05);
    case 4:
        apdu.le = 8;
        return P2AndData(0xE6, text, apdu);
    case 5: apdu.header = {0x00, 0x0E, 0x00, 0x00}; return kOk;
    case 6: apdu.header = {0x00, 0x76, 0x00, 0x00}; return kOk;
    case 7: apdu = {{0x00, 0x86, 0x00, 0x00}, {}, le}; return kOk;
    case 8: apdu = {{0x00, 0xB0, 0x00, 0x00}, {}, le}; return kOk;
    case 9: return dataOnly(0x78, 0x00, 0x00);
    case 10: return dataOnly(0xE8, 0x00, 0x04);
    case 11: return dataOnly(0x2C, 0x00, 0x00);
    case 12: return dataOnly(0xE4, 0x01, 0x04);
    case 13: return P2AndData(0x20, text, apdu);
    case 14: return P2AndData(0x82, text, apdu);
    case 15: apdu.le = le; return P2AndData(0x88, text, apdu);
    case 16: apdu.le = le; return P2AndData(0x84, text, apdu);
    case 17: {
        const std::string rest = text.size() > 3 ? text.substr(3) : std::string();
        switch (letter) {
        case 'C': apdu.header = {0x00, 0xD2, 0x00, 0x04}; break;
        case 'N': apdu.header = {0x00, 0xD2, 0x00, 0x06}; break;
        case 'P': apdu.header = {0x00, 0xD2, 0x00, 0x07}; break;
        case 'R': {
            Bytes n;
            if (text.size() < 3 || !HexToBytes(text.substr(1, 2), n))
                return kBadCommandText;
            apdu.header = {0x00, 0xD2, n[0], 0x04};
            break;
        }
        default: return kBadCommandText;
        }
        return HexToBytes(rest, apdu.data) ? kOk : kBadCommandText;
    }
    case 18: return dataOnly(0xE0, 0x00, 0x00);
    default: return kBadCommandType;
    }
}

} // namespace

std::string ResponseText(const Bytes& data) {
    if (data.empty())
        return {};
    char count[16];
    std::snprintf(count, sizeof count, "%04zu", data.size() * 2);
    std::string text = count;
    static const char digits[] = "0123456789ABCDEF";
    for (uint8_t b : data) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

bool HexToBytes(const std::string& text, Bytes& bytes) {
    bytes.clear();
    if (text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned v = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char c = text[k];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
            else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
            else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
            else return false;
        }
        bytes.push_back(static_cast<uint8_t>(v));
    }
    return true;
}

int CardCommand(ByteLink& link, int type, const std::string& text, uint8_t le, ApduResponse& response) {
    response = {};
    Apdu apdu;
    if (const int rc = Build(type, text, le, apdu); rc != kOk)
        return rc;
    return ExchangeApdu(link, apdu.header, apdu.data, apdu.le, response);
}

} // namespace cardlink
