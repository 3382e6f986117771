#pragma once
// Lays dated values, arriving oldest first, onto the positions of a date series (newest first):
// a value goes to the position of its date, dates the series lacks are dropped, and positions
// whose date the data lacks take the gap value.

#include <cstdint>

class CAlignWalk {
public:
    // dates and result have size positions; result is expected to hold 0.0 everywhere. With
    // repeat, a gap takes the value of the next older position (0 at the oldest), else gap.
    CAlignWalk(const double* dates, double* result, int size, double scale, double gap, bool repeat);

    void Add(int64_t date, double value);

private:
    // The date of a position: the integer part of its value plus 0.5.
    double DateAt(int position) const;
    double Gap(int position) const;

    const double* m_dates;
    double* m_result;
    int m_size;
    double m_scale;
    double m_gap;
    bool m_repeat;
    int m_cursor; // the next position to fill, from the oldest toward 0
};
