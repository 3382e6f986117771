#pragma once
// Whether Caps Lock is on, read from the X server's keyboard state when the application runs on
// X11; on any other platform (offscreen, Wayland) it reads as off.

bool IsCapsLockOn();
