#pragma once
// What other deliverables call of certstore (ZelCertStore): the library builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_CERTSTORE_API ZEL_EXPORT
