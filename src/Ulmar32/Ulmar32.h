/* Ulmar32: the PKI toolkit's exported interface, for programs written in C. Exports return a
 * status (ULMAR_* below, or a PKCS#11 provider's own value when the token back-end is in force).
 * A byte string an export produces comes back through a buffer out-parameter, which the caller
 * releases with CR_FreeMem or copies out with CR_GetMem; after CR_VbInit the same out-parameter
 * is instead the address of the caller's byte array (VbTypes.h). Calls must not overlap. */
#pragma once

#include "VbTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ULMAR_API __attribute__((visibility("default")))

#define ULMAR_OK 0
#define ULMAR_DONE 1 /* success of CR_Asn1ToLong and CR_LongToAsn1 */
#define ULMAR_ERR_ARGUMENT 16
#define ULMAR_ERR_PIN 17
#define ULMAR_ERR_MEMORY 31
#define ULMAR_ERR_DECODE 33
#define ULMAR_ERR_ENCODE 34
#define ULMAR_ERR_NEW_OBJECT 35
#define ULMAR_ERR_RANDOM 43
#define ULMAR_ERR_SIGN 44
#define ULMAR_ERR_VERIFY 45
#define ULMAR_ERR_ENCRYPT 46
#define ULMAR_ERR_DECRYPT 47
#define ULMAR_ERR_KEY 48
#define ULMAR_ERR_TOKEN_KEY 130
#define ULMAR_ERR_BUFFER_SMALL 171
#define ULMAR_ERR_CAPI 201

/* An X.509 name as text fields, each NUL-terminated and zero-filled. */
typedef struct NameRecord {
    char country[4];
    char organisation[68];
    char unit[68];
    char commonName[68];
    char email[132];
    char text[516]; /* "CN=...\r\nO=..." in the name's order, at most 512 characters */
} NameRecord;

/* The three names of a BMPString name, in the system's double-byte code page. */
typedef struct NameBmpRecord {
    char organisation[68];
    char unit[68];
    char commonName[68];
} NameBmpRecord;

#ifdef __cplusplus
static_assert(sizeof(NameRecord) == 856, "NameRecord layout");
static_assert(sizeof(NameBmpRecord) == 204, "NameBmpRecord layout");
#else
_Static_assert(sizeof(NameRecord) == 856, "NameRecord layout");
_Static_assert(sizeof(NameBmpRecord) == 204, "NameBmpRecord layout");
#endif

/* Frame */
ULMAR_API void CR_FreeMem(void* buffer);
ULMAR_API void CR_GetMem(void* buffer, int length, void* destination);
ULMAR_API void CR_VbInit(void);
ULMAR_API int CR_VbVarToArray(VARIANT* variant, SAFEARRAY** array);
ULMAR_API int CR_Finalize(void);
ULMAR_API int CR_Asn1ToLong(const unsigned char* der, int length, int* value);
ULMAR_API int CR_LongToAsn1(int value, unsigned char* buffer, int size);

/* Digests, triple-DES and random */
ULMAR_API int CR_SHA1(const unsigned char* data, int dataLength, unsigned char* digest);
ULMAR_API int CR_MD5(const unsigned char* data, int dataLength, unsigned char* digest);
ULMAR_API int CR_3DesEncrypt(const unsigned char* key, int keyLength, const unsigned char* iv, const unsigned char* data,
                   int dataLength, unsigned char** cipher, int* cipherLength);
ULMAR_API int CR_3DesDecrypt(const unsigned char* key, int keyLength, const unsigned char* iv, const unsigned char* data,
                   int dataLength, unsigned char** plain, int* plainLength);
ULMAR_API int CR_GenRandom(int length, unsigned char* buffer);

#ifdef __cplusplus
}
#endif
