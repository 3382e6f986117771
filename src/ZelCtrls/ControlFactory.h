#pragma once
// The factory pair through which a control library exports one control type:
// extern "C" Create<ExportName>() returns a new control (null when memory runs out) and
// Destroy<ExportName>(control) destroys it (null is ignored). Whoever creates a control gives
// it back through the Destroy function of the same library, never deletes it itself.

#include "IZelControl.h"
#include "ZelExport.h"

#include <new>

#define ZEL_CONTROL_FACTORY(ExportName, Class)                                                               \
    extern "C" ZEL_EXPORT IZelControl* Create##ExportName() {                    \
        try {                                                                                                \
            return new Class;                                                                                \
        } catch (const std::bad_alloc&) {                                                                    \
            return nullptr;                                                                                  \
        }                                                                                                    \
    }                                                                                                        \
    extern "C" ZEL_EXPORT void Destroy##ExportName(IZelControl* control) {       \
        delete control;                                                                                      \
    }
