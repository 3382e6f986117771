#include "VbTypes.h"

#include <cstdlib>
#include <cstring>

BSTR VbAllocString(const uint16_t* text, uint32_t length) {
    auto* block = static_cast<uint8_t*>(std::calloc(1, sizeof(uint32_t) + (length + 1) * sizeof(uint16_t)));
    if (!block)
        return nullptr;
    const uint32_t bytes = length * sizeof(uint16_t);
    std::memcpy(block, &bytes, sizeof bytes);
    auto* units = reinterpret_cast<BSTR>(block + sizeof(uint32_t));
    if (text && length)
        std::memcpy(units, text, bytes);
    return units;
}

void VbFreeString(BSTR text) {
    if (text)
        std::free(reinterpret_cast<uint8_t*>(text) - sizeof(uint32_t));
}

uint32_t VbStringLength(BSTR text) {
    if (!text)
        return 0;
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<uint8_t*>(text) - sizeof(uint32_t), sizeof bytes);
    return bytes / sizeof(uint16_t);
}

SAFEARRAY* VbArrayCreate(int32_t lowerBound, uint32_t count) {
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (!array)
        return nullptr;
    array->cDims = 1;
    array->cbElements = 1;
    if (VbArrayRedim(array, lowerBound, count) != 0) {
        std::free(array);
        return nullptr;
    }
    return array;
}

int VbArrayRedim(SAFEARRAY* array, int32_t lowerBound, uint32_t count) {
    if (!array || array->cDims != 1 || array->cLocks)
        return 1;
    const size_t old = array->rgsabound[0].cElements * size_t{array->cbElements};
    const size_t bytes = count * size_t{array->cbElements};
    void* data = std::realloc(array->pvData, bytes ? bytes : 1);
    if (!data)
        return 1;
    if (bytes > old)
        std::memset(static_cast<uint8_t*>(data) + old, 0, bytes - old);
    array->pvData = data;
    array->rgsabound[0].cElements = count;
    array->rgsabound[0].lLbound = lowerBound;
    return 0;
}

void VbArrayDestroy(SAFEARRAY* array) {
    if (!array)
        return;
    std::free(array->pvData);
    std::free(array);
}
