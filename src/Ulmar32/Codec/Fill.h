#pragma once
// Moving data between the DER structures and the toolkit's fixed-size text records. Each
// returns 1, or 0 for a null record or target (SetTimeFromText: see there).

#include "Blocks.h"
#include "Ulmar32.h"

namespace ulmar::der {

// All four members set to the record's texts, empty ones included.
int FillDirName(DirName* name, const NameRecord* record);
// Country (2 characters at most), organisation, unit and common name (64 at most) into their
// record fields; an absent member gives an empty field; the other fields are left as they are.
int DirNameToRecord(const DirName* name, NameRecord* record);
// A BMPString member for each non-empty text of the record, converted with LocalToBmp.
int FillDirNameBmp(DirNameBmp* name, const NameBmpRecord* record);
// Each present member into its 68-byte field (64 bytes of text at most); an absent member leaves
// its field as it was.
int CopyNameTexts(const DirNameBmp* name, NameBmpRecord* record);
// The algorithm of OpenSSL's number `nid` with NULL parameters.
int SetAlgorithm(X509_ALGOR* algorithm, int nid);
// A GeneralizedTime or UTCTime (its type decides the form) from text: null or shorter than 14
// characters is now; text ending in 'Z' is kept as it stands when valid for the type (an
// invalid one is ignored); else "YYYYMMDDhhmm[ss]" local time stored as UTC. 0 only when such a
// text has no digits where needed, a month outside 1 to 12 or no calendar time.
int SetTimeFromText(ASN1_TIME* time, const char* text);

// Local text (code page 950; a negative length: up to the zero byte) as the BMPString's
// content. The lead bytes 0xFA to 0xFE are the toolkit's own user-defined characters at
// U+F000 on; a lone lead byte at the end is dropped. 0 for a null string.
int LocalToBmp(ASN1_STRING* bmp, const char* text, int length);
// The BMPString as zero-terminated local text in at most `capacity` bytes (negative: the
// string's byte length), stopping before a character that would not fit; characters 0x80 to
// 0xFF are dropped. Returns the text's length. A null string gives an empty text.
int BmpToLocal(const ASN1_STRING* bmp, char* buffer, int capacity);

} // namespace ulmar::der
