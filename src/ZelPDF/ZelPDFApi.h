#pragma once
// What the PDF output control calls of ZelPDF: the library builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_PDF_API ZEL_EXPORT
