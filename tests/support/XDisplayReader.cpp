#include "XDisplayReader.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

struct XDisplayReader::Connection {
    ::Display* display = nullptr;
    ~Connection() {
        if (display) XCloseDisplay(display);
    }
};

namespace {

// A window may go between two requests about it: the request fails and the window is passed over,
// where Xlib's own handler would end the test.
int PassOver(::Display*, XErrorEvent*) {
    return 0;
}

long WindowPid(::Display* display, Window window, Atom pidAtom) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

QString WindowTitle(::Display* display, Window window) {
    XTextProperty text{};
    QString title;
    if (XGetWMName(display, window, &text) && text.value) {
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(display, &text, &list, &count) >= Success && list && count > 0)
            title = QString::fromUtf8(list[0]);
        if (list) XFreeStringList(list);
        XFree(text.value);
    }
    return title;
}

} // namespace

XDisplayReader::XDisplayReader(const std::string& display) : m_x(std::make_unique<Connection>()) {
    XSetErrorHandler(PassOver);
    m_x->display = XOpenDisplay(display.c_str());
}

XDisplayReader::~XDisplayReader() = default;

bool XDisplayReader::IsOpen() const {
    return m_x->display != nullptr;
}

std::vector<XShownWindow> XDisplayReader::ShownWindows(long pid) const {
    std::vector<XShownWindow> shown;
    ::Display* display = m_x->display;
    if (!display) return shown;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return shown;
    // The tree lists the children bottom first.
    for (unsigned i = count; i-- > 0;) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
            WindowPid(display, children[i], pidAtom) != pid)
            continue;
        shown.push_back({children[i], WindowTitle(display, children[i]),
                         QRect(attributes.x, attributes.y, attributes.width, attributes.height)});
    }
    if (children) XFree(children);
    return shown;
}
