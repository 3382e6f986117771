#pragma once
// What the user of an X display sees, read by a test over a connection of its own (the test runs
// on the offscreen platform; the programs it starts may draw on an Xvfb): the top-level windows a
// program shows. X11's headers stay inside XDisplayReader.cpp: their macros break Qt's.

#include <QRect>
#include <QString>

#include <memory>
#include <string>
#include <vector>

struct XShownWindow {
    unsigned long id = 0;
    QString title;
    QRect geometry; // on the screen
};

class XDisplayReader {
public:
    explicit XDisplayReader(const std::string& display);
    ~XDisplayReader();
    XDisplayReader(const XDisplayReader&) = delete;
    XDisplayReader& operator=(const XDisplayReader&) = delete;

    bool IsOpen() const;
    // The mapped top-level windows of the program with that process id (by the _NET_WM_PID its
    // toolkit sets), the top one first.
    std::vector<XShownWindow> ShownWindows(long pid) const;

private:
    struct Connection;
    std::unique_ptr<Connection> m_x;
};
