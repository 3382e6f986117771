#pragma once
// The contract of the main client's plug-ins. A plug-in library N (Bin/libN.so) exports
// extern "C" CreateN(IZelMainProc*) answering a new IZelPlugIn, and DestroyN(IZelPlugIn*),
// which frees it. The tray library BrelIntr exports CreateBrelIntr() and DestroyBrelIntr(IBrelIntr*).

#include "IZelBase.h"
#include "ZelMsg.h"

#include <cstdint>
#include <string>

class IZelMainFrame;
class IZelMainProc;

class IZelPlugIn : public IZelBase {
public:
    using DestroyFunc = void (*)(IZelPlugIn*);
    // Called once right after creation; frame is null while the form main frame does not exist.
    virtual void Init(IZelMainFrame* frame, DestroyFunc destroy) = 0;
    virtual int Start() = 0;
    // Frees the plug-in through the kept destroy function.
    virtual int Release() = 0;
    // One real-time record whose first key the plug-in subscribed to.
    virtual void OnEvent(const std::string& key, const uint8_t* data, long length) = 0;
};

using CreateZelPlugInFunc = IZelPlugIn* (*)(IZelMainProc*);

// The tray library's object: the tray icon and its mini-quote window.
class IBrelIntr : public IZelBase {
public:
    virtual void Init(IZelMainFrame* frame, zel::HWND mainWnd, int icon) = 0;
};
