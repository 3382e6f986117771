#pragma once
// What the form library exports: the form class, from which the designer's editor derives, and
// the extern "C" factory pair of the registry's "ZelForm" entry.
#define ZEL_FORM_API __attribute__((visibility("default")))
