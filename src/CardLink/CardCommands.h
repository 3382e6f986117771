#pragma once
// Card commands given as a type (1 to 18) and a short text, turned into ISO 7816-4 APDUs.

#include "Reader.h"

#include <string>

namespace cardlink {

// The response as text: four decimal digits giving the count of hex characters, then the data in
// uppercase hex; empty for an empty response.
std::string ResponseText(const Bytes& data);

// Hex text of either case to bytes; false for a character that is no hex digit or an odd count.
bool HexToBytes(const std::string& text, Bytes& bytes);

// -5501 for a type outside 1 to 18, -5502 for a text with an unknown letter or bad hex.
int CardCommand(ByteLink& link, int type, const std::string& text, uint8_t le, ApduResponse& response);

} // namespace cardlink
