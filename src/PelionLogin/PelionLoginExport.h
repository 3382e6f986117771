#pragma once
// The login library builds with hidden symbols; only what carries this mark (its factory pair)
// is visible to the program that loads it.
#define PELION_LOGIN_EXPORT __attribute__((visibility("default")))
