#pragma once
// The magnifier plug-in: each Start opens one more magnifier window. The object owns nothing:
// it only watches its window and, when that window is gone, frees itself through the destroy
// function it was given, so a menu launch that never releases it leaks nothing.

#include "IZelPlugIn.h"

#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>

class CZoomWnd;
class IScreenSource;

class MagnifierInterface : public IZelPlugIn {
public:
    using SourceFactory = std::function<std::unique_ptr<IScreenSource>()>;

    // source: where the window reads the screen (the X11 screens when empty).
    explicit MagnifierInterface(IZelMainProc* mainProc, SourceFactory source = {});
    ~MagnifierInterface() override;

    void Init(IZelMainFrame* frame, DestroyFunc destroy) override;
    int Start() override;
    int Release() override;
    void OnEvent(const std::string& key, const uint8_t* data, long length) override;

    // The window the last Start opened, while it is open.
    CZoomWnd* Window() const;

private:
    IZelMainFrame* m_pMainFrame = nullptr;
    IZelMainProc* m_pMainProc = nullptr;
    DestroyFunc m_destroy = nullptr;
    SourceFactory m_source;
    QPointer<CZoomWnd> m_pZoomWnd;
    QMetaObject::Connection m_closed;
};
