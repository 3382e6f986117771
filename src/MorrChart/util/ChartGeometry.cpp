#include "MorrChart/util/ChartGeometry.h"

#include <utility>

namespace morr {

namespace {

bool PtInRect(const CRect& r, CPoint p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

int Trunc(double value) {
    return static_cast<int>(value);
}

// The vertical case: clip in y only; the upper end goes back to the point that was upper.
int ClipVertical(CPoint& p1, CPoint& p2, const CRect& r) {
    if (p1.x <= r.left || p1.x >= r.right) return 0;
    CPoint& up = p1.y <= p2.y ? p1 : p2;
    CPoint& down = p1.y <= p2.y ? p2 : p1;
    CPoint u = up, d = down;
    if (u.y <= r.top) {
        if (d.y <= r.top) return 0;
        u.y = r.top;
    }
    if (d.y >= r.bottom) {
        if (u.y >= r.bottom) return 0;
        d.y = r.bottom;
    }
    up = u;
    down = d;
    return 1;
}

} // namespace

int LineIntersectsRect(CPoint& p1, CPoint& p2, const CRect& r) {
    if (PtInRect(r, p1) && PtInRect(r, p2)) return 1;
    if (p1.x == p2.x) return ClipVertical(p1, p2, r);

    const bool firstIsLeft = p1.x < p2.x;
    const CPoint a = firstIsLeft ? p1 : p2, b = firstIsLeft ? p2 : p1;
    const double m = static_cast<double>(b.y - a.y) / (b.x - a.x);
    const double c = a.y - m * a.x;

    CPoint s = a, e = b;
    if (a.x <= r.left) {
        if (b.x <= r.left) return 0;
        s = {r.left, Trunc(m * r.left + c)};
    }
    if (b.x >= r.right) {
        if (a.x >= r.right) return 0;
        e = {r.right, Trunc(m * r.right + c)};
    }
    CPoint u = s.y <= e.y ? s : e, d = s.y <= e.y ? e : s;
    if (m != 0) {
        const int upperY = u.y;
        if (u.y <= r.top) {
            if (d.y <= r.top) return 0;
            u = {Trunc((r.top - c) / m), r.top};
        }
        if (d.y >= r.bottom) {
            if (upperY >= r.bottom) return 0;
            d = {Trunc((r.bottom - c) / m), r.bottom};
        }
    } else if (u.y <= r.top || u.y >= r.bottom) {
        return 0;
    }
    if (u.x > d.x) std::swap(u, d);
    (firstIsLeft ? p1 : p2) = u;
    (firstIsLeft ? p2 : p1) = d;
    return 1;
}

int FloorToMultiple(int a, int b) {
    // With b = -1 the remainder is always 0, and INT_MIN % -1 would trap.
    return b == 0 || b == -1 ? a : a - a % b;
}

} // namespace morr
