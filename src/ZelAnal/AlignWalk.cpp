#include "AlignWalk.h"

#include <cmath>

CAlignWalk::CAlignWalk(const double* dates, double* result, int size, double scale, double gap, bool repeat)
    : m_dates(dates), m_result(result), m_size(size), m_scale(scale), m_gap(gap), m_repeat(repeat),
      m_cursor(size - 1) {}

double CAlignWalk::DateAt(int position) const {
    return std::trunc(m_dates[position] + 0.5);
}

double CAlignWalk::Gap(int position) const {
    if (!m_repeat) return m_gap;
    return position + 1 < m_size ? m_result[position + 1] : 0.0;
}

void CAlignWalk::Add(int64_t date, double value) {
    const double wanted = static_cast<double>(date);
    while (m_cursor >= 0) {
        const double here = DateAt(m_cursor);
        if (here == wanted) {
            m_result[m_cursor--] = value * m_scale;
            return;
        }
        if (here > wanted) return; // the series has no such date
        m_result[m_cursor] = Gap(m_cursor);
        --m_cursor;
    }
}
