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
#define ULMAR_ERR_HTTP_SETUP 21
#define ULMAR_ERR_HTTP_SEND 22
#define ULMAR_ERR_HTTP_READ 23 /* also a failed or short directory read */
#define ULMAR_ERR_URL_LENGTH 24
#define ULMAR_ERR_MEMORY 31
#define ULMAR_ERR_DECODE 33
#define ULMAR_ERR_ENCODE 34
#define ULMAR_ERR_NEW_OBJECT 35
#define ULMAR_ERR_PKCS12 41 /* PKCS#12 contents could not be read or packed */
#define ULMAR_ERR_RANDOM 43
#define ULMAR_ERR_SIGN 44
#define ULMAR_ERR_VERIFY 45
#define ULMAR_ERR_ENCRYPT 46
#define ULMAR_ERR_DECRYPT 47
#define ULMAR_ERR_KEY 48
#define ULMAR_ERR_TOKEN_KEY 130
#define ULMAR_ERR_NOT_YET_VALID 61
#define ULMAR_ERR_EXPIRED 62
#define ULMAR_ERR_ROOT_NOT_ANNOUNCED 63
#define ULMAR_ERR_NO_ISSUER 71 /* or the chain loops */
#define ULMAR_ERR_REVOKED 72
#define ULMAR_ERR_KEY_USAGE_PERIOD 73
#define ULMAR_ERR_CA_REVOKED 74
#define ULMAR_ERR_BASIC_CONSTRAINTS 75
#define ULMAR_ERR_NO_CERT_SIGN 76
#define ULMAR_ERR_VALIDITY_NESTING 77
#define ULMAR_ERR_CHAIN_SIGNATURE 78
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

/* A certificate's fields as fixed records. */
typedef struct CertInfo {
    unsigned char serial[32];          /* DER INTEGER */
    unsigned char authoritySerial[32]; /* the authority key identifier's serial, DER INTEGER */
    NameRecord authorityIssuer;        /* its directory name */
    NameRecord issuer;
    char notBefore[20]; /* local time "YYYYMMDDhhmmss" */
    char notAfter[20];
    NameRecord subject;
    NameBmpRecord subjectBmp; /* the names of the subject's other name */
    unsigned char* publicKey; /* DER SubjectPublicKeyInfo, when asked for (a byte array in VB mode) */
    int publicKeyLength;
    unsigned int keyUsage;
    unsigned int kindFlags;
    int basicConstraints;           /* 0 absent, 1 not a CA, 2 a CA, path length + 2 */
    unsigned char identityId[36];   /* the first id of the other name */
    unsigned char rootKeyDigest[32]; /* an announced root key, DER OCTET STRING */
} CertInfo;

/* One key of a user-id file. In VB mode privateKey is the caller's byte array. */
typedef struct UserKeySlot {
    char label[36];
    char time[20]; /* local time "YYYYMMDDhhmmss" */
    unsigned int keyUsage;
    int keyAttr2;
    int keyAttr1;
    unsigned char* privateKey; /* DER RSAPrivateKey in a toolkit buffer, or null */
    int privateKeyLength;
    unsigned char reserved[888]; /* neither read nor written by the user-id operations */
} UserKeySlot;

/* The contents of a user-id file. A pointer is 8 bytes here, so the slots are 976 bytes and the
 * record 3944 (964 and 3920 with 4-byte pointers). */
typedef struct UserIdRecord {
    NameRecord subject;
    NameBmpRecord subjectBmp;
    NameRecord stampName;
    char stampTime[20];
    int certType;
    char userId[36];
    unsigned char authKey[16]; /* the request-authentication key */
    UserKeySlot signatureKey;
    UserKeySlot encryptionKey;
} UserIdRecord;

/* One revoked certificate: revocation date (local time text), serial (DER INTEGER). */
/* One key slot of the card's two. In VB mode the key pointers are the caller's byte arrays. */
typedef struct CardKeySlot {
    unsigned char keyNumber[32]; /* DER INTEGER from the first byte, rest zero */
    unsigned char* publicKey;    /* DER SubjectPublicKeyInfo */
    int publicKeyLength;
    unsigned char* privateKey;   /* DER RSAPrivateKey */
    int privateKeyLength;
} CardKeySlot;
typedef struct CardKeyInfo {
    CardKeySlot slot[2];
} CardKeyInfo;

/* The card's issuer and holder texts and card values (2176 bytes). */
typedef struct CardInfo {
    unsigned char issuer[1060]; /* NameRecord then NameBmpRecord layout */
    unsigned char holder[1060];
    int cardKind;
    unsigned char cardValue[16];
    unsigned char cardNumber[20];
    unsigned char reserved[16];
} CardInfo;

typedef struct RevokedEntry {
    char revocationDate[16];
    unsigned char serial[32];
} RevokedEntry;

/* Called for each revoked entry: issuerRecord is the CRL issuer's NameRecord followed by the
 * serial (888 bytes), serial points into it, revocationDate is 20 bytes; valid during the call. */
typedef int (*RevokedEntryCallback)(unsigned char* issuerRecord, unsigned char* serial, char* revocationDate,
                                    void* userArg);

#ifdef __cplusplus
static_assert(sizeof(CertInfo) == 2876 + (sizeof(void*) == 8 ? 100 : 88), "CertInfo layout");
static_assert(sizeof(RevokedEntry) == 48, "RevokedEntry layout");
static_assert(sizeof(UserKeySlot) == (sizeof(void*) == 8 ? 976 : 964), "UserKeySlot layout");
static_assert(sizeof(UserIdRecord) == (sizeof(void*) == 8 ? 3944 : 3920), "UserIdRecord layout");
static_assert(sizeof(NameRecord) == 856, "NameRecord layout");
static_assert(sizeof(NameBmpRecord) == 204, "NameBmpRecord layout");
#else
_Static_assert(sizeof(CertInfo) == 2876 + (sizeof(void*) == 8 ? 100 : 88), "CertInfo layout");
_Static_assert(sizeof(RevokedEntry) == 48, "RevokedEntry layout");
_Static_assert(sizeof(UserKeySlot) == (sizeof(void*) == 8 ? 976 : 964), "UserKeySlot layout");
_Static_assert(sizeof(UserIdRecord) == (sizeof(void*) == 8 ? 3944 : 3920), "UserIdRecord layout");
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

/* RSA operations. keyLength selects the key: 1 = the text "%lx %lx" of a PKCS#11 session and
 * key object handle, 2 = the text of a key container's provider and key handle (signing and
 * verification only), any other = DER (RSAPrivateKey or SubjectPublicKeyInfo). hashSelector 0
 * is SHA-1, any other MD5. */
ULMAR_API int CR_RsaGenKey(int bits, unsigned char** publicKey, int* publicKeyLength, unsigned char** privateKey,
                           int* privateKeyLength);
ULMAR_API int CR_RsaSignHash(const unsigned char* key, int keyLength, int hashSelector, const unsigned char* data,
                             int dataLength, unsigned char** signature, int* signatureLength);
ULMAR_API int CR_RsaSign(const unsigned char* key, int keyLength, const unsigned char* data, int dataLength,
                         unsigned char** signature, int* signatureLength);
ULMAR_API int CR_RsaVerifySignature(const unsigned char* key, int keyLength, int hashSelector,
                                    const unsigned char* data, int dataLength, const unsigned char* signature,
                                    int signatureLength);
ULMAR_API int CR_RsaVerify(const unsigned char* key, int keyLength, const unsigned char* data, int dataLength,
                           const unsigned char* signature, int signatureLength);
ULMAR_API int CR_RsaEncrypt(const unsigned char* key, int keyLength, const unsigned char* data, int dataLength,
                            unsigned char** cipher, int* cipherLength);
ULMAR_API int CR_RsaDecrypt(const unsigned char* key, int keyLength, const unsigned char* data, int dataLength,
                            unsigned char** plain, int* plainLength);

/* Certificates and CRLs as records */
ULMAR_API int CR_ParseCert(const unsigned char* cert, int certLength, CertInfo* certInfo);
ULMAR_API int CR_ParseCrl(const unsigned char* data, int dataLength, const char* dumpFile, RevokedEntryCallback callback,
                          void* userArg, char* latestUpdate, int* count);
ULMAR_API int CR_ParseCrl2(const unsigned char* data, int dataLength, const NameRecord* issuer, unsigned char** entries,
                           char* latestUpdate, int* count);

/* Certificate verification: the chain walk through caCerts, checked against the CRLs, trusted
 * at a trusted certificate or a trusted key hash (SHA-1 of a SubjectPublicKeyInfo, 20 bytes
 * each) or through a root's announcement of another root key; then the dates. Lists are DER
 * SEQUENCE OF or one item, optional (null or length below 1). */
ULMAR_API int CR_CertVerify(const unsigned char* cert, int certLength, const unsigned char* caCerts, int caCertsLength,
                            const unsigned char* crls, int crlsLength, const unsigned char* keyHashes,
                            int keyHashesLength, const unsigned char* trustedCerts, int trustedCertsLength);
/* The signature of a certificate, CRL or PKCS#10 request under a SubjectPublicKeyInfo. */
ULMAR_API int CR_X509Verify(const unsigned char* data, int dataLength, const unsigned char* publicKey,
                            int publicKeyLength);

/* PKCS#12 files: key as DER RSAPrivateKey, certificate as DER, CA certificates and CRLs as DER
 * SEQUENCE OF. Reading produces a part only when its length out-parameter is given. */
ULMAR_API int CR_ParseP12File(const char* pin, const unsigned char* data, int dataLength, unsigned char** cert,
                              int* certLength, unsigned char** key, int* keyLength, unsigned char** caCerts,
                              int* caCertsLength, unsigned char** crls, int* crlsLength);
ULMAR_API int CR_GenP12File(const char* pin, const unsigned char* cert, int certLength, const unsigned char* key,
                            int keyLength, const unsigned char* caCerts, int caCertsLength, const unsigned char* crls,
                            int crlsLength, unsigned char** p12, int* p12Length);
ULMAR_API int CR_ChangeP12Pin(const unsigned char* data, int dataLength, const char* oldPin, const char* newPin,
                              unsigned char** p12, int* p12Length);

/* The toolkit's own files: certificate files ("UqCeRfIl"), CRL files ("UqCrLfIl") and the
 * PIN-protected user-id file ("UqUiDfIl"). Optional inputs are used when the pointer is given
 * and the length positive. */
ULMAR_API int CR_GenCertCrlFile(const unsigned char* certs, int certsLength, const unsigned char* crls, int crlsLength,
                                unsigned char** certFile7, int* certFile7Length, unsigned char** certFile6,
                                int* certFile6Length, unsigned char** crlFile7, int* crlFile7Length,
                                unsigned char** crlFile6, int* crlFile6Length);
ULMAR_API int CR_ParseCertCrlFile(const unsigned char* certFileA, int certFileALength, const unsigned char* certFileB,
                                  int certFileBLength, const unsigned char* crlFileA, int crlFileALength,
                                  const unsigned char* crlFileB, int crlFileBLength, unsigned char** certs,
                                  int* certsLength, unsigned char** crls, int* crlsLength);
ULMAR_API int CR_ParseCertCrlFile2(const unsigned char* certFileA, int certFileALength, const unsigned char* certFileB,
                                   int certFileBLength, const unsigned char* crlFileA, int crlFileALength,
                                   const unsigned char* crlFileB, int crlFileBLength, NameRecord* subjectA,
                                   NameRecord* subjectB, unsigned char** certs, int* certsLength,
                                   unsigned char** crls, int* crlsLength);
ULMAR_API int CR_GenCertFile(const unsigned char* cert, int certLength, const unsigned char* secondCert,
                             int secondCertLength, unsigned char** file, int* fileLength);
ULMAR_API int CR_ParseCertFile(const unsigned char* file, int fileLength, unsigned char** signatureCert,
                               int* signatureCertLength, unsigned char** encryptionCert, int* encryptionCertLength);
ULMAR_API int CR_GenUserIdFile(const char* pin, const UserIdRecord* record, unsigned char** file, int* fileLength);
ULMAR_API int CR_ParseUserIdFile(const char* pin, const unsigned char* file, int fileLength, UserIdRecord* record);
ULMAR_API int CR_ChangeUserIdPin(const unsigned char* file, int fileLength, const char* oldPin, const char* newPin,
                                 unsigned char** newFile, int* newFileLength);

/* Digests, triple-DES and random */
ULMAR_API int CR_SHA1(const unsigned char* data, int dataLength, unsigned char* digest);
ULMAR_API int CR_MD5(const unsigned char* data, int dataLength, unsigned char* digest);
ULMAR_API int CR_3DesEncrypt(const unsigned char* key, int keyLength, const unsigned char* iv, const unsigned char* data,
                   int dataLength, unsigned char** cipher, int* cipherLength);
ULMAR_API int CR_3DesDecrypt(const unsigned char* key, int keyLength, const unsigned char* iv, const unsigned char* data,
                   int dataLength, unsigned char** plain, int* plainLength);
ULMAR_API int CR_GenRandom(int length, unsigned char* buffer);

/* Key import and export: PKCS#11 handles are the caller's session and objects (CK_ULONG);
 * provider and key handles are those of an acquired key container; keySpec 1 is the
 * key-exchange key, 2 the signature key. */
ULMAR_API int PKCS11_ImportRsaKey(unsigned long session, const char* label, int tokenFlag, int privateFlag,
                                  const unsigned char* publicKey, int publicKeyLength, const unsigned char* privKey,
                                  int privKeyLength, unsigned long* publicHandle, unsigned long* privateHandle);
ULMAR_API int PKCS11_ExportRsaKey(unsigned long session, unsigned long publicHandle, unsigned long privateHandle,
                                  unsigned char** publicKey, int* publicKeyLength, unsigned char** privKey,
                                  int* privKeyLength);
ULMAR_API int PKCS11_GenerateRsaKey(unsigned long session, const char* label, int tokenFlag, int privateFlag,
                                    int bits, int exponentChoice, unsigned long* publicHandle,
                                    unsigned long* privateHandle);
ULMAR_API int PKCS11_DestroyRsaKey(unsigned long session, const char* label);
ULMAR_API int CAPI_ImportRsaKey(unsigned long provider, int keySpec, unsigned int importFlags,
                                const unsigned char* publicKey, int publicKeyLength, const unsigned char* privKey,
                                int privKeyLength, unsigned long* key);
ULMAR_API int CAPI_ExportRsaKey(unsigned long provider, int keySpec, unsigned char** publicKey, int* publicKeyLength,
                                unsigned char** privKey, int* privKeyLength);

ULMAR_API int CR_ReadCardKey(const char* port, const char* pin, CardKeyInfo* keyInfo);
ULMAR_API int CR_WriteCardKey(const char* port, const char* pin, const CardKeyInfo* keyInfo);
ULMAR_API int CR_ReadCardInfo(const char* port, const char* pin, CardInfo* cardInfo);
ULMAR_API int CR_ChangeCardPin(const char* port, const char* oldPin, const char* newPin);

#ifdef __cplusplus
}
#endif
