#pragma once
// What the menu module exports: only its extern "C" factory pairs.
#define ZEL_MENU_API __attribute__((visibility("default")))
