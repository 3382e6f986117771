#include "MagnifierInterface.h"

#include "ScreenSource.h"
#include "ZoomWnd.h"

MagnifierInterface::MagnifierInterface(IZelMainProc* mainProc, SourceFactory source)
    : m_pMainProc(mainProc), m_source(std::move(source)) {}

MagnifierInterface::~MagnifierInterface() {
    // The window outlives the object when the object goes first.
    QObject::disconnect(m_closed);
}

void MagnifierInterface::Init(IZelMainFrame* frame, DestroyFunc destroy) {
    m_pMainFrame = frame;
    m_destroy = destroy;
}

int MagnifierInterface::Start() {
    auto source = m_source ? m_source() : std::make_unique<CX11ScreenSource>();
    m_pZoomWnd = new CZoomWnd(std::move(source));
    QObject::disconnect(m_closed);
    m_closed = QObject::connect(m_pZoomWnd, &QObject::destroyed, [this] { Release(); });
    return 1;
}

CZoomWnd* MagnifierInterface::Window() const {
    return m_pZoomWnd.data();
}

int MagnifierInterface::Release() {
    if (m_destroy) m_destroy(this);
    return 1;
}

void MagnifierInterface::OnEvent(const std::string&, const uint8_t*, long) {}
