#pragma once
// What the form module exports: its extern "C" factory pair.
#define ZEL_FORM_API __attribute__((visibility("default")))
