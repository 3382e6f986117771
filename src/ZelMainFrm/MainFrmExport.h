#pragma once
// What ZelMainFrm exports: the frame class (design tools derive from it) and its factory pair.
#define ZEL_MAINFRM_API __attribute__((visibility("default")))
