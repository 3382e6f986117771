#pragma once
// The card reader library's C interface: one card transaction per call (except the dumps and
// the removal wait), statuses as negative codes.

#define CARDLINK_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// The card's information record and a key record, copied from the card's files.
typedef struct FiscCardInfo { unsigned char bytes[932]; } FiscCardInfo;
typedef struct CardKeyRecord { unsigned char bytes[522]; } CardKeyRecord;

CARDLINK_API int ReadFiscCardInfo(FiscCardInfo* info, const char* pin, const char* port);
CARDLINK_API int ReadFiscCardKey(CardKeyRecord* keyA, CardKeyRecord* keyB, const char* pin, const char* port);
CARDLINK_API int WriteFiscCardKey(const CardKeyRecord* keyA, const CardKeyRecord* keyB, const char* pin, const char* port);
CARDLINK_API int ChangeCardPin(const char* oldPin, const char* newPin, const char* port);
CARDLINK_API int GenRandom(unsigned char* out, const char* port);
CARDLINK_API int ApiREMOVEcard(int polls);
CARDLINK_API void HEXDUMP(const char* label, const unsigned char* bytes, int count);
CARDLINK_API void CHARDUMP(const char* label, const unsigned char* bytes, int count);

#ifdef __cplusplus
}
#endif
