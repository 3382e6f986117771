#pragma once
// Headless runs (the offscreen platform with ZEL_SCREENSHOT_DIR set): once the start screen is
// open, the main window is saved as "main-window.png" in that folder and the program closes
// with exit reason 1, unless the test channel is on (its driver ends the program).

class CMainFrame;

class COffscreenPicture {
public:
    explicit COffscreenPicture(CMainFrame& frame);
};
