#pragma once
// What other deliverables call of usersecret (ZelUserSecret): the library builds with hidden symbols.

#include "ZelExport.h"

#define ZEL_USERSECRET_API ZEL_EXPORT
