#pragma once
// Stand-ins for the rectangle, colour and font value types until the shared value types are
// merged; only their designed text forms and conversions are used by the control base.

#include "ZelCommon/Geometry.h"

#include <cmath>
#include <cstdio>
#include <string>

class CFormRect {
public:
    double left = 0, top = 0, right = 0, bottom = 0;
    CFormRect() = default;
    CFormRect(const CRect& r) : left(r.left), top(r.top), right(r.right), bottom(r.bottom) {}
    operator CRect() const { return {Round(left), Round(top), Round(right), Round(bottom)}; }
    std::string toString() const {
        CRect r = *this;
        char text[64];
        std::snprintf(text, sizeof text, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
        return text;
    }
    void fromString(const std::string& text) {
        int l = 0, t = 0, r = 0, b = 0;
        std::sscanf(text.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b);
        left = l, top = t, right = r, bottom = b;
    }

private:
    static int Round(double x) { return x < 0 ? static_cast<int>(x - 0.49) : static_cast<int>(x + 0.5); }
};

class CFormColor {
public:
    std::string toString() const {
        char text[64];
        if (m_id)
            std::snprintf(text, sizeof text, "%ld,0,0,0", m_id);
        else
            std::snprintf(text, sizeof text, "0,%u,%u,%u", m_rgb & 0xFF, (m_rgb >> 8) & 0xFF, (m_rgb >> 16) & 0xFF);
        return text;
    }
    void fromString(const std::string& text) {
        int id = 0, r = 0, g = 0, b = 0;
        std::sscanf(text.c_str(), "%d,%d,%d,%d", &id, &r, &g, &b);
        m_id = id;
        if (!id)
            m_rgb = static_cast<unsigned>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
    }

private:
    long m_id = 0;
    unsigned m_rgb = 0;
};

class CFormFont {
public:
    std::string toString() const { return m_text; }
    void fromString(const std::string& text) { m_text = text; }
    void Release() {}

private:
    std::string m_text = "Verdana,0,-13,400,0,0,0";
};
