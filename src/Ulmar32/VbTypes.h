/* The byte-array mode's own forms of a Visual Basic byte array (a one-dimensional SAFEARRAY),
 * a Variant and a length-prefixed UTF-16 string, with the few calls that make and free them.
 * No Visual Basic runtime exists on this system: callers of the byte-array mode use these. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t VARTYPE;
typedef uint16_t* BSTR; /* UTF-16 text; its byte length sits in the 4 bytes before it */

enum {
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_UI1 = 17,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000
};

typedef struct tagSAFEARRAYBOUND {
    uint32_t cElements;
    int32_t lLbound;
} SAFEARRAYBOUND;

typedef struct tagSAFEARRAY {
    uint16_t cDims;
    uint16_t fFeatures;
    uint32_t cbElements;
    uint32_t cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
} SAFEARRAY;

typedef struct tagVARIANT {
    VARTYPE vt;
    uint16_t wReserved1, wReserved2, wReserved3;
    union {
        int32_t lVal;
        int16_t iVal;
        uint8_t bVal;
        BSTR bstrVal;
        BSTR* pbstrVal;
        SAFEARRAY* parray;
        SAFEARRAY** pparray;
        void* byref;
    };
} VARIANT;

/* A string of `length` UTF-16 units copied from `text`; null when out of memory. */
BSTR VbAllocString(const uint16_t* text, uint32_t length);
void VbFreeString(BSTR text);
/* The number of UTF-16 units of the string (0 for null). */
uint32_t VbStringLength(BSTR text);
/* A one-dimensional array of `count` bytes, zero-filled, lower bound `lowerBound`. */
SAFEARRAY* VbArrayCreate(int32_t lowerBound, uint32_t count);
/* New element count, contents kept up to the shorter length; nonzero on failure. */
int VbArrayRedim(SAFEARRAY* array, int32_t lowerBound, uint32_t count);
void VbArrayDestroy(SAFEARRAY* array);

#ifdef __cplusplus
}
#endif
