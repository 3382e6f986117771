#pragma once
// What the form-variable module exports: only its extern "C" factory pairs.
#define ZEL_FORMVAR_API __attribute__((visibility("default")))
